/*
 * Small helpers around processes: a socket check, the build version, the search for the analysis
 * program and the start of a detached program. The search takes the first executable found in the
 * settings, beside the application or on the PATH, and leaves `path` alone when there is none.
 */
#include "ZelProcess.h"
#include "ZelVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <sys/socket.h>
#include <unistd.h>

// Opens a TCP socket and closes it at once, only to learn whether the system grants one.
bool InitializeSockets() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString GetExeVersionString() {
    return QStringLiteral(ZEL_BUILD_VERSION);
}

int TYInstBase::FindTYExe(QString& path) {
    const QString configured = QSettings(QStringLiteral("Corvane"), QStringLiteral("QUELT"))
                                   .value(QStringLiteral("analysis/program"))
                                   .toString();
    if (!configured.isEmpty() && QFileInfo(configured).isExecutable()) {
        path = configured;
        return 1;
    }
    const QString name = QStringLiteral("tessaly-standin");
    // The application's folder is known only once a QCoreApplication exists; without one the
    // search goes on to the PATH.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
        if (QFileInfo(beside).isExecutable()) {
            path = beside;
            return 1;
        }
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty()) {
        path = onPath;
        return 1;
    }
    return 0;
}

int CAppLauncher::Launch(const QString& program, const QStringList& arguments, const QString& workingFolder,
                         int, int, int) {
    // Cleared so that a failed start does not leave the id of an earlier program.
    pid = 0;
    // No shell: the arguments reach the program as they are, whatever characters they hold.
    return QProcess::startDetached(program, arguments, workingFolder, &pid) ? 1 : 0;
}
