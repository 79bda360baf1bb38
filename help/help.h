#pragma once

#include "ui_help.h"

#include <QString>
#include <QWidget>

// As TfPoker: the form's controls are the window's own members (btClose, Memo1).
class TfHelp : public QWidget, public Ui::TfHelp {
    Q_OBJECT

public:
    explicit TfHelp(QWidget* Parent = nullptr);

public slots:
    void btCloseClick();
};

// The program-wide help window, set by the program's start-up.
extern TfHelp* fHelp;

QString AboutTitle();
QString AboutText();
