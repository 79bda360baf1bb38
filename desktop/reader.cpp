#include "desktop/reader.h"

#include <QAccessible>

void SendToReader(QAccessibleEvent& Event) {
    if (QAccessible::isActive()) {
        QAccessible::updateAccessibility(&Event);
    }
}

void PointReaderAt(QWidget* Target) {
    QAccessibleEvent Focus(Target, QAccessible::Focus);
    SendToReader(Focus);
}

void LetGo(QWidget* Focus) {
    if (Focus != nullptr && Focus->parentWidget() != nullptr) {
        PointReaderAt(Focus->parentWidget());
    }
}

void TellInBox(QLineEdit* Box, const QString& News) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent Announcement(Box, News);
    SendToReader(Announcement);
#else
    const int End = int(Box->text().size());
    QAccessibleTextInsertEvent Arrived(Box, End, News);
    SendToReader(Arrived);
    // Taken out again, so that a client following the box's text by its events keeps it.
    QAccessibleTextRemoveEvent Gone(Box, End, News);
    SendToReader(Gone);
#endif
}

void ReadFocusAgain(QWidget* Widget) {
    if (!QAccessible::isActive()) {
        return;
    }
    if (QAccessibleInterface* Old = QAccessible::queryAccessibleInterface(Widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Old));
    }
    PointReaderAt(Widget);
}

void TellNewName([[maybe_unused]] QWidget* Widget) {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    ReadFocusAgain(Widget);
#endif
}
