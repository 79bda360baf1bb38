/*
 * Changes a line edit's text or read-only state with little repainting. Both setters leave the
 * cases QtsWay names to Qt; otherwise they make the change with updates off, then ask for just the
 * repaint it needs. SetReadOnly compares drawings from before and after the change and keeps the
 * answer in a list shared by all boxes.
 */
#include "platform/lineedit.h"

#include <QImage>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The pointer turns null when its style is destroyed, so a later style at the same address is not
// mistaken for it.
struct TLook {
    QPointer<QStyle> Style;
    QPalette Palette;
    bool Same; // read-only boxes drawn as editable ones
};

std::vector<TLook>& Looks() {
    static std::vector<TLook> Known;
    return Known;
}

QImage Drawn(QLineEdit* Box) {
    QImage Image(Box->size() * Box->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    Image.setDevicePixelRatio(Box->devicePixelRatio());
    Image.fill(Qt::transparent);
    Box->render(&Image, {}, {}, QWidget::RenderFlags());
    return Image;
}

// What setUpdatesEnabled(false) sets, without the repaint that setUpdatesEnabled(true) would
// ask for.
template <typename TChange> void Unpainted(QLineEdit* Box, TChange Change) {
    Box->setAttribute(Qt::WA_UpdatesDisabled);
    Change();
    Box->setAttribute(Qt::WA_UpdatesDisabled, false);
}

// Updates that are already off must stay off, but Unpainted would turn them on at its end.
bool QtsWay(const QLineEdit* Box) {
    return !Box->isVisible() || !Box->updatesEnabled() || Box->hasFocus() || Box->hasSelectedText();
}

} // namespace

void SetReadOnly(QLineEdit* Box, bool ReadOnly) {
    if (Box->isReadOnly() == ReadOnly || QtsWay(Box)) {
        Box->setReadOnly(ReadOnly);
        return;
    }
    std::vector<TLook>& Known = Looks();
    std::erase_if(Known, [](const TLook& Look) { return Look.Style.isNull(); });
    const auto Look = std::find_if(Known.begin(), Known.end(), [Box](const TLook& Look) {
        return Look.Style == Box->style() && Look.Palette == Box->palette();
    });
    // The old look can only be drawn before the change; a known look needs no drawing at all.
    const QImage Before = Look == Known.end() ? Drawn(Box) : QImage();
    Unpainted(Box, [&] { Box->setReadOnly(ReadOnly); });
    bool Same = false;
    if (Look == Known.end()) {
        Same = Drawn(Box) == Before;
        Known.push_back({Box->style(), Box->palette(), Same});
    } else {
        Same = Look->Same;
    }
    if (!Same) {
        Box->update();
    }
}

void SetText(QLineEdit* Box, const QString& Text) {
    // At a fractional scale the text's clip and the repainted area may round apart.
    const qreal Ratio = Box->devicePixelRatioF();
    if (QtsWay(Box) || Ratio != std::round(Ratio)) {
        Box->setText(Text);
        return;
    }
    // Compared before the text is replaced. An equal text is still set, since setText also moves
    // the cursor and clears the undo history.
    const bool Changed = Box->text() != Text;
    Unpainted(Box, [&] { Box->setText(Text); });
    if (Changed) {
        Box->update(TextArea(Box));
    }
}

// The option as QLineEdit::initStyleOption makes it, which is protected.
QRect TextArea(const QLineEdit* Box) {
    QStyleOptionFrame Option;
    Option.initFrom(Box);
    // Replaces the whole widget's rectangle that initFrom put there, leaving out the contents
    // margins.
    Option.rect = Box->contentsRect();
    Option.lineWidth =
        Box->hasFrame() ? Box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, Box) : 0;
    Option.midLineWidth = 0;
    Option.state |= QStyle::State_Sunken;
    if (Box->isReadOnly()) {
        Option.state |= QStyle::State_ReadOnly;
    }
    Option.features = QStyleOptionFrame::None;
    return Box->style()->subElementRect(QStyle::SE_LineEditContents, &Option, Box);
}
