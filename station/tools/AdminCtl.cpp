/*
 * Changes the administrator password from the command line. Run takes the data root out of the
 * arguments, checks the words that remain and passes on to SetPassword, which asks a SecretReader
 * for the password twice and lets AdminPassword check and store it. The default reader turns
 * terminal echo off while it waits; the saved terminal state is global because the signal handler
 * has to restore it too.
 */
#include "AdminCtl.h"

#include "admin/AdminPassword.h"
#include "job/JobPaths.h"
#include "log/AppLog.h"
#include "zel/ZelText.h"

#include <QDir>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace AdminCtl {
namespace {

const char* kUsageText =
    "usage: queltctl admin set-password [--data-root DIR]\n"
    "  Reads the new administrator password twice from standard input.\n"
    "  --data-root DIR  station data root (default: $QUELT_DATA_ROOT, else ~/QUELT Data/)\n";

// Terminal echo is off only while a password is typed, and comes back when the user interrupts.
struct termios savedTerminal;
// Read by the signal handler, hence the type; nonzero means savedTerminal holds settings to put
// back.
volatile std::sig_atomic_t echoOff = 0;

// Does nothing when echo was left on, so piped input can take the same path.
void RestoreEcho() {
    if (echoOff) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        echoOff = 0;
    }
}

// After restoring echo the signal is raised again with its default action, so the process still
// ends as interrupted.
void OnInterrupt(int signal) {
    RestoreEcho();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void EchoOff() {
    if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
        return;
    struct termios hidden = savedTerminal;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The newline is still echoed, so the next output starts on its own line.
    hidden.c_lflag |= ECHONL;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    std::signal(SIGHUP, OnInterrupt);
    // TCSAFLUSH discards terminal input not yet read, so keys typed ahead do not become part of
    // the password.
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) == 0)
        echoOff = 1;
}

void Wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

// Takes --data-root DIR or --data-root=DIR out of `args`; false when the option has no value.
bool TakeDataRoot(QStringList& args, QString& dataRoot) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-root")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return false;
            dataRoot = args[i + 1];
            args.remove(i, 2);
            // The next argument has moved into this index, so step back to look at it. When the
            // option is repeated, the last value wins.
            --i;
        } else if (args[i].startsWith(QLatin1String("--data-root="))) {
            // sizeof counts the terminating NUL, so this skips the 12 characters of the option.
            dataRoot = args[i].mid(static_cast<int>(sizeof("--data-root=")) - 1);
            args.removeAt(i);
            if (dataRoot.isEmpty())
                return false;
            --i;
        }
    }
    return true;
}

// Both entries are wiped on every return path, the repeated one as soon as it has been compared.
int SetPassword(const QString& dataRoot, QTextStream& out, QTextStream& err, const SecretReader& readSecret) {
    QString password, repeated;
    if (!readSecret("New administrator password: ", password) ||
        !readSecret("Repeat the new password: ", repeated)) {
        // The first entry may have been read even though the second failed.
        AdminPassword::Wipe(password);
        AdminPassword::Wipe(repeated);
        err << "queltctl: expected the new password twice on standard input, one line each. Nothing was "
               "changed."
            << Qt::endl;
        return kRefused;
    }
    const QString problem = AdminPassword::CheckNewPassword(password, repeated);
    AdminPassword::Wipe(repeated);
    if (!problem.isEmpty()) {
        AdminPassword::Wipe(password);
        err << "queltctl: " << problem << " Nothing was changed." << Qt::endl;
        return kRefused;
    }

    // Only the data root is filled in; it is what leads to the configuration folder.
    JobFields fields;
    fields.dataRoot = dataRoot;
    const AdminPassword store(JobPaths(fields).configFolder());
    QString reason;
    const bool changed = store.Change(password, &reason);
    AdminPassword::Wipe(password);
    if (!changed) {
        err << "queltctl: could not store the administrator password: " << reason << Qt::endl;
        return kRefused;
    }
    AppLog(dataRoot).AddLogEntry(QStringLiteral("Administrator password changed with queltctl."));
    out << "Administrator password changed: " << QDir::toNativeSeparators(store.FilePath()) << Qt::endl;
    return kOk;
}

} // namespace

bool ReadSecretFromStdin(const char* prompt, QString& line) {
    const bool terminal = ::isatty(STDIN_FILENO);
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        EchoOff();
    }
    std::string text;
    const bool ok = static_cast<bool>(std::getline(std::cin, text));
    // Runs before the outcome is looked at, so echo also returns at the end of input.
    RestoreEcho();
    if (ok && !text.empty() && text.back() == '\r')
        text.pop_back();
    line = QString::fromStdString(text);
    Wipe(text);
    return ok;
}

int Run(const QStringList& arguments, QTextStream& out, QTextStream& err, const SecretReader& readSecret) {
    QStringList args = arguments;
    QString dataRoot;
    // The option is removed first, so it may stand before, between or after the two words; one
    // word more or less gives the usage text.
    if (!TakeDataRoot(args, dataRoot) ||
        args != QStringList{QStringLiteral("admin"), QStringLiteral("set-password")}) {
        err << kUsageText;
        return kUsage;
    }
    if (dataRoot.isEmpty())
        dataRoot = JobPaths::DefaultDataRoot();
    StringHelper::EnsureTrailingBS(dataRoot);
    return SetPassword(dataRoot, out, err, readSecret);
}

} // namespace AdminCtl
