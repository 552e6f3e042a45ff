#include "CHarlundQueltApp.h"

#include "AdminMenu.h"
#include "CHarlundQueltDlg.h"
#include "FirstPaint.h"
#include "StartupProbe.h"
#include "StartupWarmUp.h"
#include "process/ActionWrapper.h"
#include "widgets/DLogFileView.h"
#include "zel/ZelProcess.h"
#include "zel/ZelRuntime.h"

#include <QDialog>
#include <QEventLoop>

namespace {
std::unique_ptr<StartupWarmUp> StartWarmUp() {
    // Every log entry has a local time: no look at the zone file for each. It is set before the
    // warm-up's thread starts, as the environment must not change while another thread reads it.
    KeepTimeZoneOfStart();
    return std::make_unique<StartupWarmUp>();
}
} // namespace

CHarlundQueltApp::CHarlundQueltApp(const QString& dataRoot, const QString& lockName)
    : warmUp(StartWarmUp()), mutex(std::make_unique<CMutexObj>(lockName)),
      context(std::make_unique<ActionWrapper>(dataRoot)), version(GetExeVersionString()) {}

CHarlundQueltApp::~CHarlundQueltApp() = default;

int CHarlundQueltApp::InitInstance() {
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
    context->Initialize();
    InstallQueltAdministration(*context);
    CHarlundQueltDlg window(*context, version, nullptr, [this] { return warmUp->TakeArtwork(); });
    if (!presetPart.isEmpty() || !presetSerial.isEmpty() || !presetTool.isEmpty())
        window.PresetJob(presetPart, presetSerial, presetTool);
    // The log viewer waits for the job entry window's first paint, so that the operator sees that
    // window at once; it then opens in front of it with every row the log kept since start-up,
    // "Application Started" first. A window not painted within a second opens it all the same.
    AfterFirstPaint(
        window,
        [this, &window] {
            context->OpenLogViewer();
            MarkLogViewerForProbe(window);
        },
        std::chrono::seconds(1));
    // Watched last, so that it sees the paint first: the time is taken before the viewer is built.
    StartupProbe::Mark(window, "job-entry-window");
    RunMainWindow(window);
    return 0;
}

void CHarlundQueltApp::MarkLogViewerForProbe(QDialog& window) {
    if (!StartupProbe::Enabled())
        return;
    // The start-up is timed whole once the viewer has painted too: the station then ends as
    // "Exit QUELT" ends it.
    if (QWidget* viewer = context->dialogTracker.Find(DLogFileView::kKind))
        StartupProbe::Mark(*viewer, "log-viewer", [&window] { window.reject(); });
}

int CHarlundQueltApp::RunMainWindow(QDialog& window) {
    QEventLoop loop;
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    window.show();
    if (window.isVisible())
        loop.exec();
    return window.result();
}
