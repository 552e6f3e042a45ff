// Administrator login and the administrator password: shipped password through its hash, exact
// comparison, a changed password that outlives the program, and no password in any file.
#include "AdminFixture.h"
#include "admin/AdminLogin.h"
#include "admin/AdminPassword.h"

#include <QFile>

namespace {
// The password that is accepted while the configuration folder holds no hash file.
const QString kShipped = QStringLiteral("hollowferns7");
}

class LoginTest : public AdminFixture {};

TEST_F(LoginTest, AcceptsOnlyTheExactPasswordAndCancelIsSilent) {
    struct Case {
        const char* what;
        // The optional keeps an empty entry confirmed with OK, which must fail with a message,
        // apart from a cancelled dialog, which must stay silent.
        std::optional<QString> typed; // none: "Cancel"
        bool loggedIn;
    };
    const Case cases[] = {
        {"shipped password", kShipped, true},
        {"letter case changed", QStringLiteral("HollowFerns7"), false},
        {"trailing blank", kShipped + " ", false},
        {"prefix only", QStringLiteral("hollowferns"), false},
        {"empty", QString(), false},
        {"cancel", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runner.messages.clear();
        // The cancelled dialog gets the right password as well, so a login that ignored the button
        // would be noticed.
        if (c.typed)
            QueueLogin(*c.typed);
        else
            QueueDialog("cancelButton", [](QDialog& d) { Type(d, "passwordEdit", "hollowferns7"); });
        EXPECT_EQ(AdminLogin(Session()), c.loggedIn);
        EXPECT_EQ(runner.dialogTitles.last(), "QUELT Admin Login");
        const QStringList expected = (c.loggedIn || !c.typed) ? QStringList{} : QStringList{"Login failed."};
        EXPECT_EQ(runner.messages, expected);
    }
    // The log runs on through all cases: changed case, trailing blank, prefix and empty entry make
    // four.
    EXPECT_EQ(LogEntries().count("MSG BOX: Login failed."), 4);
    // The fragment, compared without regard to case, is part of every non-empty password typed
    // above, the wrong ones included.
    EXPECT_FALSE(LogText().contains("ollowferns", Qt::CaseInsensitive));
    EXPECT_FALSE(QFile::exists(AdminPassword(configFolder).FilePath()))
        << "a login must not write the hash file";
}

TEST_F(LoginTest, ChangedPasswordTakesEffectAndSurvivesARestart) {
    const QString newPassword = QStringLiteral("Spruce-lattice 42");
    // Scripts are used in the order they are queued: login, administration, password change. The
    // third is consumed while the second is still running, when its script presses the change
    // button.
    QueueLogin(kShipped);
    runner.QueueDialog([](QDialog& admin) {
        EXPECT_EQ(admin.windowTitle(), "QUELT Administration");
        Press(admin, "changePasswordButton");
        return Press(admin, "okButton");
    });
    runner.QueueDialog([&](QDialog& change) {
        // Two different entries and an empty one are refused and keep the dialog open.
        Type(change, "newPasswordEdit", newPassword);
        Type(change, "repeatPasswordEdit", newPassword + "x");
        EXPECT_EQ(Press(change, "okButton"), QDialog::Rejected);
        // The second press follows without retyping, yet the expected message is the one for an
        // empty password. The refusal of the mismatch must therefore have cleared the entries.
        EXPECT_EQ(Press(change, "okButton"), QDialog::Rejected);
        Type(change, "newPasswordEdit", newPassword);
        Type(change, "repeatPasswordEdit", newPassword);
        return Press(change, "okButton");
    });
    RunAdministration(Session());
    // Zero shows that all three dialogs were really opened, so the checks inside their scripts
    // ran.
    EXPECT_EQ(runner.pendingDialogs(), 0);
    EXPECT_EQ(runner.messages,
              (QStringList{"The two passwords do not match.", "The new password must not be empty.",
                           "The administrator password was changed."}));

    const QString hashFile = AdminPassword(configFolder).FilePath();
    QString stored;
    ASSERT_TRUE(ReadTextFile(hashFile, stored));
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_FALSE(stored.contains(newPassword));

    // A restart: nothing survives but the files.
    log = std::make_unique<AppLog>(root);
    runner.messages.clear();
    QueueLogin(newPassword);
    EXPECT_TRUE(AdminLogin(Session()));
    // Once a hash file exists, the shipped password no longer opens the administration.
    QueueLogin(kShipped);
    EXPECT_FALSE(AdminLogin(Session()));
    EXPECT_EQ(runner.messages, QStringList{"Login failed."});

    const QString logText = LogText();
    EXPECT_FALSE(logText.contains(newPassword));
    EXPECT_FALSE(logText.contains(kShipped));
}

TEST_F(LoginTest, UnusableHashFileLetsNobodyIn) {
    const QString hashFile = AdminPassword(configFolder).FilePath();
    // An empty file, plain text, and a hash with the right start but a broken rest. None may be
    // treated like a missing file, with which the shipped password would be accepted.
    const QByteArray damaged[] = {"", "not a hash\n", "$argon2id$v=19$m=65536,t=2,p=1$broken\n"};
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        ASSERT_TRUE(SaveFileAtomically(hashFile, content));
        runner.messages.clear();
        QueueLogin(kShipped);
        EXPECT_FALSE(AdminLogin(Session()));
        ASSERT_EQ(runner.messages.size(), 1);
        // The line break sets this message apart from that for a wrong password: a reason with the
        // file's path follows.
        EXPECT_TRUE(runner.messages[0].startsWith("Login failed.\n"));
        EXPECT_TRUE(runner.messages[0].contains(hashFile));
    }
}
