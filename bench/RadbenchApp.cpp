#include "RadbenchApp.h"

#include "RadbenchDlg.h"

#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QApplication>
#include <QHostAddress>
#include <QTcpServer>

bool CRadbenchApp::InitSockets() {
    QTcpServer probe;
    const bool ok = probe.listen(QHostAddress::LocalHost, 0);
    probe.close();
    return ok;
}

int CRadbenchApp::Run(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("RadbenchApp"));
    QApplication::setApplicationDisplayName(QStringLiteral("RadbenchApp"));

    if (!InitSockets()) {
        ModalRunner::Instance().MessageBox(QStringLiteral("Windows sockets initialization failed."), QMessageBox::Ok,
                                           QMessageBox::Critical);
        return 1;
    }
    InstallProgressWindows();
    // STOP! beside a tight loop must stay clickable while the loop's progress window is up.
    SetProgressWindowsModal(false);

    CRadbenchDlg dialog;
    new PersistentWnd(&dialog, QStringLiteral("RadbenchDlg"));
    ModalRunner::Instance().RunModal(dialog);
    return 0;
}
