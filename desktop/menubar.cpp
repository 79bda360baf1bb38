#include "desktop/menubar.h"

#include "desktop/appstyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyleOptionMenuItem>

namespace {

// A title is drawn highlighted only while its menu is open (sunken); a title selected while
// the bar itself has the focus is drawn the same way. A title under the mouse is not. Its
// icons, like the application style's, are read only once drawn.
class TKeyboardTitleStyle : public TAppStyle {
public:
    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override {
        if (Element == CE_MenuBarItem && Widget != nullptr && Widget->hasFocus() &&
            (Option->state & State_Selected)) {
            if (const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option)) {
                QStyleOptionMenuItem Open = *Item;
                Open.state |= State_Sunken;
                TAppStyle::drawControl(Element, &Open, Painter, Widget);
                return;
            }
        }
        TAppStyle::drawControl(Element, Option, Painter, Widget);
    }
};

class TMenuBarLeaver : public QObject {
public:
    explicit TMenuBarLeaver(QMenuBar* Bar) : QObject(Bar), Bar(Bar) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::MouseButtonPress && Bar->hasFocus() &&
            QApplication::activePopupWidget() == nullptr) {
            auto* Widget = qobject_cast<QWidget*>(Watched);
            if (Widget != nullptr && Widget->window() == Bar->window() && Widget != Bar &&
                !Bar->isAncestorOf(Widget)) {
                QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(Bar, &Escape);
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    QMenuBar* Bar;
};

} // namespace

void ShowMenuBarFocus(QMenuBar* Bar) {
    auto* Style = new TKeyboardTitleStyle;
    Style->setParent(Bar);
    Bar->setStyle(Style);
    qApp->installEventFilter(new TMenuBarLeaver(Bar));
}
