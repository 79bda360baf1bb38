#pragma once

#include "help/help.h"

#include <QObject>
#include <QWidget>

#include <memory>

// Made before the first paint, the help window would bring the table up some 0.7 ms later,
// past the start-up budget (bench/README.md): it is made once that paint is on the screen, or at
// the first key, shortcut or click if one comes sooner, since the Help menu that shows it needs
// one. It sets fHelp.
class THelpMaker : public QObject {
public:
    explicit THelpMaker(const QWidget* MainWindow);
    ~THelpMaker() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Make();

    const QWidget* MainWindow;
    std::unique_ptr<TfHelp> Help;
};
