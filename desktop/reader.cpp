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

// Orca 43 speaks text arriving in a box only while it holds the box or the box's parent; the
// parent it gives up to the first box beside that changes in the step, and in a flood of
// events it drops the text of any box it does not hold. So before Qt 6.8 it is handed the
// box itself, which costs a re-reading of the box only where it held a card. From 6.8 the
// news is an announcement, heard wherever the reader is, and the parent is read as nothing.
void LetGo(QWidget* Focus) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (Focus != nullptr && Focus->parentWidget() != nullptr) {
        PointReaderAt(Focus->parentWidget());
    }
#else
    if (Focus != nullptr) {
        PointReaderAt(Focus);
    }
#endif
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
