#include "CHarlundQueltApp.h"

#include "AdminMenu.h"
#include "CHarlundQueltDlg.h"
#include "StartupProbe.h"
#include "process/ActionWrapper.h"
#include "widgets/DLogFileView.h"
#include "zel/ZelProcess.h"
#include "zel/ZelRuntime.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

CHarlundQueltApp::CHarlundQueltApp(const QString& dataRoot, const QString& lockName)
    : mutex(std::make_unique<CMutexObj>(lockName)), context(std::make_unique<ActionWrapper>(dataRoot)),
      version(GetExeVersionString()) {}

CHarlundQueltApp::~CHarlundQueltApp() = default;

int CHarlundQueltApp::InitInstance() {
    KeepTimeZoneOfStart(); // every log entry has a local time: no look at the zone file for each
    CCrashHandler::SetReportFolder(context->dataRoot);
    CCrashHandler::SetProcessExceptionHandlers();
    CCrashHandler::SetThreadExceptionHandlers();
    if (mutex->AlreadyExisted()) {
        context->ShowMessage(QStringLiteral("QUELT is already running!"), QMessageBox::Ok,
                             QMessageBox::Warning);
        return 1;
    }
    ZELProgress::EnableWin7TaskbarProgressIndicator = 0;
    InstallProgressWindows();
    if (!InitializeSockets()) {
        context->ShowMessage(QStringLiteral("Windows sockets initialization failed."), QMessageBox::Ok,
                             QMessageBox::Critical);
        return 1;
    }
    // The viewer opens before the first entry, so "Application Started" is its first row.
    context->OpenLogViewer();
    context->Initialize();
    InstallQueltAdministration(*context);
    CHarlundQueltDlg window(*context, version);
    if (!presetPart.isEmpty() || !presetSerial.isEmpty() || !presetTool.isEmpty())
        window.PresetJob(presetPart, presetSerial, presetTool);
    // The viewer opened first would be hidden behind the main window: it goes in front of it,
    // where the operator sees the log of the start-up.
    QTimer::singleShot(0, &window, [this] { context->OpenLogViewer(); });
    MarkStartupForProbe(window);
    RunMainWindow(window);
    return 0;
}

void CHarlundQueltApp::MarkStartupForProbe(QDialog& window) {
    if (!StartupProbe::Enabled())
        return;
    StartupProbe::Mark(window, "job-entry-window");
    if (QWidget* viewer = context->dialogTracker.Find(DLogFileView::kKind))
        StartupProbe::Mark(*viewer, "log-viewer",
                           [&window] { QTimer::singleShot(0, &window, &QDialog::reject); });
}

int CHarlundQueltApp::RunMainWindow(QDialog& window) {
    QEventLoop loop;
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    window.show();
    if (window.isVisible())
        loop.exec();
    return window.result();
}
