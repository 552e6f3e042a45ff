#include "RadbenchApp.h"

#include "RadbenchDlg.h"

#include "zel/ZelProcess.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

int CRadbenchApp::InitInstance() {
    InstallProgressWindows();
    // STOP! beside a tight loop must stay clickable while the loop's progress window is up.
    SetProgressWindowsModal(false);
    if (!InitializeSockets()) {
        ModalRunner::Instance().MessageBox(QStringLiteral("Windows sockets initialization failed."),
                                           QMessageBox::Ok, QMessageBox::Critical);
        return 1;
    }
    CRadbenchDlg dialog;
    new PersistentWnd(&dialog, QStringLiteral("RadbenchDlg"));
    ModalRunner::Instance().RunModal(dialog);
    return 0;
}
