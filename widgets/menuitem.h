#pragma once

#include <QAction>
#include <QSignalBlocker>

#include <utility>

// Runs Handler when the item is chosen. Qt flips a checkable action before it emits
// triggered; the flip is undone first, so only handlers ever set check marks.
template <typename Handler> void ConnectMenuItem(QAction* Item, QObject* Context, Handler&& Run) {
    QObject::connect(Item, &QAction::triggered, Context,
                     [Item, Run = std::forward<Handler>(Run)](bool Checked) {
                         if (Item->isCheckable()) {
                             const QSignalBlocker Blocker(Item);
                             Item->setChecked(!Checked);
                         }
                         Run();
                     });
}
