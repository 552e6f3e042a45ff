#pragma once
// The station program: single instance, start-up of the context, the job entry window as the
// main window, shut-down.

#include <QString>
#include <memory>

class ActionWrapper;
class QDialog;
class CMutexObj;
class StartupWarmUp;

class CHarlundQueltApp {
public:
    static constexpr const char* kMutexName = "ZELQUELTMutex";

    // `dataRoot`: the local data root chosen on the command line or by the environment.
    // `lockName`: the single-instance lock (a file of that name in the temporary folder); tests
    // give their own, so they never take or meet a running station's.
    explicit CHarlundQueltApp(const QString& dataRoot,
                              const QString& lockName = QString::fromLatin1(kMutexName));
    ~CHarlundQueltApp();

    // Runs the program until the job entry window closes; the process exit code.
    int InitInstance();
    // Runs the job entry window as the program's main window until it closes: its own loop, but
    // modal to nothing, so the live log viewer beside it stays usable. Its result.
    static int RunMainWindow(QDialog& window);
    ActionWrapper& Context() { return *context; }
    // Job fields the job entry window starts with (empty: none).
    void PresetJob(const QString& part, const QString& serial, const QString& tool) {
        presetPart = part;
        presetSerial = serial;
        presetTool = tool;
    }
    QString Version() const { return version; }

private:
    // With the start-up probe on (StartupProbe.h), marks the log viewer's first paint and then
    // closes `window`, the job entry window.
    void MarkLogViewerForProbe(QDialog& window);

    // First: the job entry window's pictures are drawn while the rest starts.
    std::unique_ptr<StartupWarmUp> warmUp;
    std::unique_ptr<CMutexObj> mutex;
    std::unique_ptr<ActionWrapper> context;
    QString version;
    QString presetPart, presetSerial, presetTool;
};
