#include "table/poker.h"

#include "desktop/onscreen.h"
#include "help/help.h"

void TfPoker::mHelpHelpClick() {
    if (fHelp == nullptr) {
        return;
    }
    // Visible means shown, even when another window covers it: then it is hidden.
    if (fHelp->isVisible()) {
        fHelp->close();
    } else {
        OpenOver(fHelp, this);
        // The text is what the player came for: the keys read it at once, and Tab goes on
        // to Close, whatever had the focus when the window was last closed.
        fHelp->Memo1->setFocus();
        fHelp->show();
        fHelp->raise();
        fHelp->activateWindow();
    }
}

void TfPoker::mHelpAboutClick() {
    MessageBox(AboutText(), AboutTitle(), QMessageBox::Information);
}
