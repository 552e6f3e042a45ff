#include "RadbenchApp.h"

#include "RadbenchDlg.h"

#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <sys/socket.h>
#include <unistd.h>

bool CRadbenchApp::InitSockets() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int CRadbenchApp::InitInstance() {
    InstallProgressWindows();
    // STOP! beside a tight loop must stay clickable while the loop's progress window is up.
    SetProgressWindowsModal(false);
    if (!InitSockets()) {
        ModalRunner::Instance().MessageBox(QStringLiteral("Windows sockets initialization failed."),
                                           QMessageBox::Ok, QMessageBox::Critical);
        return 1;
    }
    CRadbenchDlg dialog;
    new PersistentWnd(&dialog, QStringLiteral("RadbenchDlg"));
    ModalRunner::Instance().RunModal(dialog);
    return 0;
}
