#include "table/poker.h"

#include "help/help.h"
#include "platform/onscreen.h"

void TfPoker::mHelpHelpClick() {
    if (fHelp == nullptr) {
        return;
    }
    // Visible means shown, even when another window covers it: then it is hidden.
    if (fHelp->isVisible()) {
        fHelp->close();
    } else {
        OpenOver(fHelp, this);
        fHelp->show();
        fHelp->raise();
        fHelp->activateWindow();
    }
}

void TfPoker::mHelpAboutClick() {
    MessageBox(AboutText(), AboutTitle(), QMessageBox::Information);
}
