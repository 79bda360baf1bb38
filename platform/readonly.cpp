/*
 * Flips a line edit's read-only flag with its repaint suppressed, then asks for one only if the
 * look differs. A style and palette not met before are judged by comparing drawings from before
 * and after the flip. Later calls reuse that verdict from a list shared by all boxes.
 */
#include "platform/readonly.h"

#include <QImage>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {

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

} // namespace

void SetReadOnly(QLineEdit* Box, bool ReadOnly) {
    // With a caret or selection the look depends on more than style and palette, so Qt's own
    // repaint stands and nothing is remembered.
    if (Box->isReadOnly() == ReadOnly || !Box->isVisible() || !Box->updatesEnabled() ||
        Box->hasFocus() || Box->hasSelectedText()) {
        Box->setReadOnly(ReadOnly);
        return;
    }
    std::vector<TLook>& Known = Looks();
    std::erase_if(Known, [](const TLook& Look) { return Look.Style.isNull(); });
    const auto Look = std::find_if(Known.begin(), Known.end(), [Box](const TLook& Look) {
        return Look.Style == Box->style() && Look.Palette == Box->palette();
    });
    const QImage Before = Look == Known.end() ? Drawn(Box) : QImage();
    // What setUpdatesEnabled(false) sets, without the repaint that setUpdatesEnabled(true)
    // would ask for.
    Box->setAttribute(Qt::WA_UpdatesDisabled);
    // The update() this triggers is dropped while updates are disabled, hence the explicit one
    // below when the looks differ.
    Box->setReadOnly(ReadOnly);
    Box->setAttribute(Qt::WA_UpdatesDisabled, false);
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
