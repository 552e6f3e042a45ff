// queltctl: station administration from the command line.
//
//   queltctl admin set-password [--data-root DIR]
//
// Reads the new administrator password twice from standard input (hidden on a terminal, one line
// each when piped) and stores its hash in the configuration folder of the data root.
#include "app/AppLog.h"
#include "app/JobPaths.h"
#include "settings/AdminPassword.h"
#include "zel/ZelText.h"

#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage = "usage: queltctl admin set-password [--data-root DIR]\n"
                               "  Reads the new administrator password twice from standard input.\n"
                               "  --data-root DIR  station data root (default: $QUELT_DATA_ROOT, else ~/QUELT Data/)\n";

// The station's own rule for the local data root when none is given.
QString StationDataRoot() {
    QString root = qEnvironmentVariable("QUELT_DATA_ROOT");
    if (root.isEmpty())
        root = QDir::home().filePath(QStringLiteral("QUELT Data"));
    StringHelper::EnsureTrailingBS(root);
    return root;
}

// Terminal echo is off while a password is typed and comes back even when the user interrupts.
struct termios savedTerminal;
volatile std::sig_atomic_t echoOff = 0;

void RestoreEcho() {
    if (echoOff) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        echoOff = 0;
    }
}

void OnInterrupt(int signal) {
    RestoreEcho();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool ReadLine(std::string& line) {
    if (!std::getline(std::cin, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool ReadHidden(const char* prompt, std::string& line) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    if (::tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
        struct termios hidden = savedTerminal;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        hidden.c_lflag |= ECHONL;
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);
        std::signal(SIGHUP, OnInterrupt);
        if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) == 0)
            echoOff = 1;
    }
    const bool ok = ReadLine(line);
    RestoreEcho();
    return ok;
}

void Wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

int SetPassword(const QString& dataRoot) {
    const bool terminal = ::isatty(STDIN_FILENO);
    std::string first, second;
    const bool read = terminal ? ReadHidden("New administrator password: ", first) &&
                                     ReadHidden("Repeat the new password: ", second)
                               : ReadLine(first) && ReadLine(second);
    if (!read) {
        Wipe(first);
        Wipe(second);
        std::fputs("queltctl: expected the new password twice on standard input, one line each\n", stderr);
        return 1;
    }
    QString password = QString::fromStdString(first);
    QString repeated = QString::fromStdString(second);
    Wipe(first);
    Wipe(second);
    const QString problem = AdminPassword::CheckNewPassword(password, repeated);
    AdminPassword::Wipe(repeated);
    if (!problem.isEmpty()) {
        AdminPassword::Wipe(password);
        std::fprintf(stderr, "queltctl: %s Nothing was changed.\n", qPrintable(problem));
        return 1;
    }

    JobFields fields;
    fields.dataRoot = dataRoot;
    const AdminPassword store(JobPaths(fields).configFolder());
    QString reason;
    const bool changed = store.Change(password, &reason);
    AdminPassword::Wipe(password);
    if (!changed) {
        std::fprintf(stderr, "queltctl: could not store the administrator password: %s\n", qPrintable(reason));
        return 1;
    }
    AppLog log(dataRoot);
    log.AddLogEntry(QStringLiteral("Administrator password changed with queltctl."));
    std::printf("Administrator password changed: %s\n", qPrintable(QDir::toNativeSeparators(store.FilePath())));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString dataRoot;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-root") && i + 1 < args.size()) {
            dataRoot = args[i + 1];
            args.remove(i, 2);
            --i;
        } else if (args[i].startsWith(QLatin1String("--data-root="))) {
            dataRoot = args[i].mid(int(sizeof("--data-root=")) - 1);
            args.removeAt(i);
            --i;
        } else if (args[i] == QLatin1String("-h") || args[i] == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (args != QStringList{QStringLiteral("admin"), QStringLiteral("set-password")}) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (dataRoot.isEmpty())
        dataRoot = StationDataRoot();
    StringHelper::EnsureTrailingBS(dataRoot);
    return SetPassword(dataRoot);
}
