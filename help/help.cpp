#include "help/help.h"

#include "desktop/onscreen.h"
#include "version.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

TfHelp* fHelp = nullptr;

namespace {

// Consolas where it is installed, else another fixed-width font, so the payout table in
// the text keeps its columns. The families are looked up in the font database, which loads
// no font: the face is read when the text is first shown.
QFont MemoFont() {
    QFont Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const QString& Family : {QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")}) {
        if (QFontDatabase::isFixedPitch(Family)) {
            Font = QFont(Family);
            Font.setStyleHint(QFont::Monospace);
            break;
        }
    }
    Font.setPixelSize(17);
    return Font;
}

QString HelpText() {
    QFile File(QStringLiteral(":/help/help.txt"));
    if (!File.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString Text = QString::fromUtf8(File.readAll());
    // The file ends with a newline like any text file; the memo has no empty last line.
    if (Text.endsWith(u'\n')) {
        Text.chop(1);
    }
    return Text;
}

} // namespace

TfHelp::TfHelp(QWidget* Parent) : QWidget(Parent) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setupUi(this);
    // The form file gives a top-level window its size only.
    PlaceWindow(this, {391, 241});
    RefuseMaximise(this);
    KeepModalInFront(this);
    // Closing the main window ends the program even while this one is shown.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Designer files only store point sizes; the layout is in pixels.
    QFont WindowFont = font();
    WindowFont.setPixelSize(18);
    setFont(WindowFont);

    QFont LabelFont = WindowFont;
    LabelFont.setBold(true);
    LabelFont.setPixelSize(20);
    Label1->setFont(LabelFont);

    // The text first: set in a font not yet shown, it would be laid out in it at once.
    Memo1->setPlainText(HelpText());
    Memo1->setFont(MemoFont());

    connect(btClose, &QPushButton::clicked, this, &TfHelp::btCloseClick);
}

void TfHelp::btCloseClick() {
    close();
}

QString AboutTitle() {
    return QStringLiteral("About \"Vantrel\"");
}

QString AboutText() {
    return QStringLiteral("Vantrel:") + QStringLiteral("\r\n") +
           QStringLiteral("Free PC Poker game for 1 player.") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("Version " VANTREL_VERSION
                          ", written by the Vantrel developers, " VANTREL_RELEASE_MONTH ".");
}
