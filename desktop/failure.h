#pragma once

#include <QWidget>

#include <exception>
#include <utility>

// The title of the game's own message boxes and of its failure box.
constexpr const char* GameTitle = "Vantrel";

// Reports a failure that ended an event handler: a modal error box titled "Vantrel"
// whose OK goes on with the program and whose Abort ends it. Text is shown as plain text,
// escaped.
void ReportFailure(QWidget* Parent, const QString& Text);

// Runs an event handler; a failure inside it must not unwind through Qt's own code.
template <typename Handler> void RunGuarded(QWidget* Parent, Handler&& Run) {
    try {
        std::forward<Handler>(Run)();
    } catch (const std::exception& Error) {
        ReportFailure(Parent, QString::fromUtf8(Error.what()));
    }
}
