/*
 * Derives the table's fonts from the window's own, changing only pixel size and weight; the
 * window's font is set first because the later ones are copied from it.
 */
#include "table/poker.h"

namespace {

QFont PixelFont(const QFont& Base, int Pixels, bool Bold = false) {
    QFont Font = Base;
    Font.setPixelSize(Pixels);
    Font.setBold(Bold);
    return Font;
}

} // namespace

QFont SetTableFonts(QMainWindow* Window, Ui::TfPoker& Form) {
    Window->setFont(PixelFont(Window->font(), 18));
    Form.StaticText1->setFont(PixelFont(Window->font(), 22, true));
    Form.Label10->setFont(PixelFont(Window->font(), 17));
    const QFont EditFont = PixelFont(Window->font(), 17);
    for (QLineEdit* Box : Window->findChildren<QLineEdit*>()) {
        Box->setFont(EditFont);
    }
    return EditFont;
}
