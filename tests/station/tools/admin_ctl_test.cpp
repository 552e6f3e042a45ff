// `queltctl admin set-password`: the new password twice on standard input, its hash in the
// configuration folder of the data root, and nothing changed on any refusal.
#include "admin/AdminPassword.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The exit code starts at -1, which none of the cases expects.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
    QStringList leftInHome; // what the tool wrote into its home folder
};

// Runs the tool with a throw-away home folder, so nothing it does can reach the user's own.
ToolRun Queltctl(const QStringList& args, const QByteArray& input, const QString& envDataRoot = QString()) {
    // The folder is deleted when this function returns, so its contents are listed in the return
    // statement while it still exists.
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set even when no root is given: the empty value replaces one inherited from the environment
    // the tests run in, which could otherwise point the tool at a real data root.
    env.insert("QUELT_DATA_ROOT", envDataRoot);
    env.insert("HOME", home.path());
    // These variables take precedence over HOME for their folders, so leaving them in would let
    // files land outside the throw-away home and escape the check on it.
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(xdg);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUELTCTL), args);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Closing the channel gives the tool its end of input. The case with only one line relies on
    // it, as the second line never comes.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()),
            QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)};
}
} // namespace

// Runs the real program once per case, each with its own data root, and then looks at what is on
// disk. Exit code 0 means the password was changed, 1 that the input was refused, and 2 that the
// command was not known.
TEST(Queltctl, SetPassword) {
    struct Case {
        const char* what;
        QStringList args; // "%ROOT%" stands for the data root
        QByteArray input;
        bool viaEnvironment;
        int exitCode;
        QString nowValid; // empty: the shipped password still applies
    };
    const Case cases[] = {
        {"two equal lines",
         {"admin", "set-password", "--data-root", "%ROOT%"},
         "Fern gully 9\nFern gully 9\n",
         false,
         0,
         "Fern gully 9"},
        {"CR LF lines",
         {"admin", "set-password", "--data-root=%ROOT%"},
         "pw\xc3\xa9-2\r\npw\xc3\xa9-2\r\n",
         false,
         0,
         QString::fromUtf8("pw\xc3\xa9-2")},
        {"data root from the environment",
         {"admin", "set-password"},
         "envpass\nenvpass\n",
         true,
         0,
         "envpass"},
        {"different lines", {"admin", "set-password", "--data-root", "%ROOT%"}, "one\ntwo\n", false, 1, ""},
        {"empty password", {"admin", "set-password", "--data-root", "%ROOT%"}, "\n\n", false, 1, ""},
        {"only one line", {"admin", "set-password", "--data-root", "%ROOT%"}, "lonely\n", false, 1, ""},
        {"unknown command", {"admin", "show-password", "--data-root", "%ROOT%"}, "x\nx\n", false, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // The closing slash matters, because file and folder names are appended directly to this
        // text below.
        const QString root = dir.path() + "/";
        QStringList args;
        // Each argument is copied, since replace works in place and the cases are constant. Both
        // forms of the option, with a space and with an equals sign, get their root this way.
        for (QString a : c.args)
            args << a.replace("%ROOT%", root);
        const ToolRun run = Queltctl(args, c.input, c.viaEnvironment ? root : QString());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.leftInHome.isEmpty())
            << "outside the data root: " << run.leftInHome.join(", ").toStdString();

        // Opened only after the tool has ended, so it judges the files the tool left behind.
        const AdminPassword store(root + "QUELT_Config/");
        if (c.nowValid.isEmpty()) {
            EXPECT_TRUE(store.UsesShippedPassword());
            continue;
        }
        // For the CR LF case a match also shows that the carriage return did not become part of
        // the password.
        EXPECT_EQ(store.Verify(c.nowValid), AdminPassword::Check::Match);
        // A different password must fail, or a check that accepts everything would pass the line
        // above.
        EXPECT_EQ(store.Verify("hollowferns7"), AdminPassword::Check::Mismatch);
        EXPECT_TRUE(run.out.contains("QUELT Admin Password.pwhash")) << run.out.toStdString();
        QString log, hash;
        ASSERT_TRUE(ReadTextFile(root + "log.csv", log));
        EXPECT_TRUE(log.contains("Administrator password changed"));
        ASSERT_TRUE(ReadTextFile(store.FilePath(), hash));
        // The password in plain form may appear neither in the log and the hash file nor in what
        // the tool printed.
        for (const QString& text : {log, hash, run.out, run.err})
            EXPECT_FALSE(text.contains(c.nowValid));
    }
}
