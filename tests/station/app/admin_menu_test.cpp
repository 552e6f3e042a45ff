// "QUELT Administration" of the job entry window: login, an accepted settings edit saved under
// the station's configuration folder, and the settings revision shown afterwards.
#include "AdminMenu.h"
#include "CHarlundQueltDlg.h"
#include "StationFixture.h"
#include "settings/QueltSettings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace {
// The button is found by its object name, which must exist in the dialog. click() runs the
// connected slots before it returns, so a button that closes the dialog has already set the result
// read here.
int Press(QDialog& d, const char* button) {
    d.findChild<QAbstractButton*>(button)->click();
    return d.result();
}
int Login(QDialog& d, const QString& password) {
    d.findChild<QLineEdit*>("passwordEdit")->setText(password);
    return Press(d, "okButton");
}
} // namespace

class AdminMenu : public StationFixture {
protected:
    // Initialize can leave messages of its own, so both records are emptied after it; the tests
    // compare them as whole lists.
    void SetUp() override {
        StationFixture::SetUp();
        context->Initialize();
        runner.messages.clear();
        runner.dialogTitles.clear();
        InstallQueltAdministration(*context);
    }
    // The handler is set on the class, not on one window, so without this it would outlast the
    // test and the context it was installed with.
    void TearDown() override { CHarlundQueltDlg::SetAdminHandler({}); }
};

TEST_F(AdminMenu, AcceptedEditIsSavedAndShownAsTheRevision) {
    CHarlundQueltDlg window(*context, "test");
    // Queued dialogs are answered in the order they open: login, administration, settings.
    runner.QueueDialog([](QDialog& d) { return Login(d, "hollowferns7"); });
    runner.QueueDialog([](QDialog& admin) {
        Press(admin, "editSettingsButton");
        return Press(admin, "cancelButton"); // closing by either button shows the revision
    });
    // This one is used while the administration dialog is still running, because the press of
    // editSettingsButton there opens it.
    runner.QueueDialog([](QDialog& s) {
        s.findChild<QLineEdit*>("settingsName")->setText("Rev 12");
        s.findChild<QLineEdit*>("driftFailureLimit")->setText("0.002");
        return Press(s, "okButton");
    });
    window.OnAdministration();

    EXPECT_EQ(runner.dialogTitles,
              (QStringList{"QUELT Admin Login", "QUELT Administration", "QUELT System Settings"}));
    EXPECT_EQ(window.settingsRevText->text(), "Settings Rev: Rev 12");
    EXPECT_DOUBLE_EQ(context->settings->driftFailureLimit, 0.002);
    const QString saved = "SUCCESS - saving QUELT settings file: " + context->Paths().settingsFile();
    EXPECT_EQ(runner.messages, QStringList{saved});
    EXPECT_TRUE(LogHasEntry(MainLog(), "MSG BOX: " + saved));

    // The next start reads the edit back.
    ActionWrapper restarted(root);
    // A second context on the same root can know the new values only from the saved file.
    restarted.Initialize();
    EXPECT_EQ(restarted.settings->settingsName, "Rev 12");
    EXPECT_DOUBLE_EQ(restarted.settings->driftFailureLimit, 0.002);
}

TEST_F(AdminMenu, WrongPasswordKeepsTheAdministrationClosed) {
    CHarlundQueltDlg window(*context, "test");
    // The password differs from the accepted one in letter case alone. With one dialog queued, the
    // title list below shows that no administration dialog followed.
    runner.QueueDialog([](QDialog& d) { return Login(d, "HOLLOWFERNS7"); });
    window.OnAdministration();
    EXPECT_EQ(runner.dialogTitles, QStringList{"QUELT Admin Login"});
    EXPECT_EQ(runner.messages, QStringList{"Login failed."});
    EXPECT_TRUE(LogHasEntry(MainLog(), "MSG BOX: Login failed."));
}
