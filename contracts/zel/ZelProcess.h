#pragma once
// Process services of the utility library: single instance, crash reports, version, finding and
// starting the analysis program.

#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;

// A named lock held for the object's life: a lock file in the temporary folder. It is never
// taken for stale (a holder that lives for hours still holds it); a holder that died leaves a
// lock whose process is gone, which the next start takes over.
class CMutexObj {
public:
    explicit CMutexObj(const QString& name);
    ~CMutexObj();
    CMutexObj(const CMutexObj&) = delete;
    CMutexObj& operator=(const CMutexObj&) = delete;

    // True when another living process already held the lock (this object then holds nothing).
    bool AlreadyExisted() const { return existed; }
    bool IsHeld() const;

private:
    std::unique_ptr<QLockFile> lock;
    bool existed = false;
};

namespace CCrashHandler {
// Where crash reports go ("crash <stamp>.txt" in that folder); default the temporary folder.
void SetReportFolder(const QString& folder);
// A fatal signal or an uncaught exception writes a report with a backtrace, then ends the program.
void SetProcessExceptionHandlers();
void SetThreadExceptionHandlers(); // the handlers above are process-wide; kept for callers
} // namespace CCrashHandler

// The network stack hands out a socket (the instrument is reached over TCP); false when it cannot.
bool InitializeSockets();

// The build's version, "1.0.0" form.
QString GetExeVersionString();

namespace TYInstBase {
// The analysis program: the setting "analysis/program" (QSettings, organisation "Corvane"),
// then "tessaly-standin" beside this program, then on PATH. Non-zero when found (path filled).
int FindTYExe(QString& path);
} // namespace TYInstBase

class CAppLauncher {
public:
    explicit CAppLauncher(int flags = 0) : flags(flags) {}
    // Starts `program` with `arguments` in `workingFolder` without a shell and without waiting.
    // `showCommand`, `mode` and `reserved` are accepted for callers and do not change the start.
    // Non-zero when the process was started; `LastProcessId` then names it.
    int Launch(const QString& program, const QStringList& arguments, const QString& workingFolder,
               int showCommand = 5, int mode = 1, int reserved = 0);
    qint64 LastProcessId() const { return pid; }

private:
    int flags;
    qint64 pid = 0;
};
