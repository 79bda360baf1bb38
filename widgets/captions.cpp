#include "widgets/captions.h"

#include <QFontMetrics>

#include <algorithm>
#include <vector>

// Each stretch measured loads a font, so the stretch comes from one measurement and a
// check, both in fonts that are shown: the measurement in the label's own font when other
// widgets show it anyway, else at full width (shown if the caption fits), and the check at
// the stretch it gives. Advances shrink a little less than the stretch (each is rounded,
// and a condensed face may be wider than its nominal stretch), so that stretch is a step
// below the proportional one; a narrower step is tried only when the check fails.
int FittingStretch(const QFont& Base, const QString& Caption, int Width, bool BaseShown) {
    QFont Font = Base;
    if (!BaseShown) {
        Font.setStretch(100);
    }
    const int Natural = std::max(QFontMetrics(Font).horizontalAdvance(Caption), 1);
    int Stretch = 100 * Width / Natural / 2 * 2;
    Stretch = std::clamp(Stretch < 100 ? Stretch - 2 : 100, 72, 100);
    for (;; Stretch -= 2) {
        Font.setStretch(Stretch);
        if (Stretch == 72 || QFontMetrics(Font).horizontalAdvance(Caption) <= Width) {
            return Stretch;
        }
    }
}

void FitCaptions(std::initializer_list<QLabel*> Labels, std::initializer_list<QFont> Shown) {
    struct TFitted {
        QString Caption;
        QFont Font;
        int Width;
        int Stretch;
    };
    std::vector<TFitted> Fitted;
    for (QLabel* Label : Labels) {
        QFont Font = Label->font();
        auto Same = std::find_if(Fitted.begin(), Fitted.end(), [&](const TFitted& Done) {
            return Done.Caption == Label->text() && Done.Font == Font &&
                   Done.Width == Label->width();
        });
        if (Same == Fitted.end()) {
            const bool BaseShown = std::find(Shown.begin(), Shown.end(), Font) != Shown.end();
            Fitted.push_back({Label->text(), Font, Label->width(),
                              FittingStretch(Font, Label->text(), Label->width(), BaseShown)});
            Same = Fitted.end() - 1;
        }
        Font.setStretch(Same->Stretch);
        Label->setFont(Font);
    }
}
