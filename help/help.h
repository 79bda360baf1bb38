#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class TfHelp;
}

class TfHelp : public QWidget {
    Q_OBJECT

public:
    explicit TfHelp(QWidget* parent = nullptr);
    ~TfHelp() override;

public slots:
    void btCloseClick();

private:
    std::unique_ptr<Ui::TfHelp> ui;
};

// The program-wide help window, set by the program's start-up.
extern TfHelp* fHelp;

QString AboutTitle();
QString AboutText();
