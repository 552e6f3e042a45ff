// "Edit Settings": the settings dialog on a working copy, its field bindings, Restore Defaults,
// Checklists, rejected values, the Enter key, and the save with its report.
#include "AdminFixture.h"
#include "admin/DQueltAdmin.h"
#include "admin/DQueltSettings.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <set>

namespace {

// One row ties an edit to the dump line it must change. TypedValue and DumpedValue both derive the
// row's value from its index, so the order of the rows does not matter as long as both get the
// same index.
struct Binding {
    const char* field; // the edit's name
    const char* dump;  // its line in the settings dump, %1 the value as the dump prints it
    bool whole;        // printed with %d
};

// Each edit against the dump line of the member it must change.
const Binding kBindings[] = {
    {"locateBallToleranceSmall", "Locate Ball Tolerance for small tools = %1 in.", false},
    {"locateBallToleranceMedium", "Locate Ball Tolerance for medium tools = %1 in.", false},
    {"locateBallToleranceLarge", "Locate Ball Tolerance for large tools = %1 in.", false},
    {"overrideLocateBallTolerance", "Override Locate Ball Tolerance = %1 in.", false},
    {"locateRmsToleranceSmall", "Locate RMS Tolerance for small tools = %1 in.", false},
    {"locateRmsToleranceMedium", "Locate RMS Tolerance for medium tools = %1 in.", false},
    {"locateRmsToleranceLarge", "Locate RMS Tolerance for large tools = %1 in.", false},
    {"overrideLocateBallRmsTolerance", "Override Locate Ball RMS Tolerance = %1 in.", false},
    {"locateQualityThreshold", "Locate Quality Threshold = %1", false},
    {"locateToolingBallDiameter", "Locate Tooling Ball Diameter = %1 in.", false},
    {"locateMissOrDiscardLimit", "Locate Miss or Discard Limit = %1 %", false},
    {"overrideMissOrDiscardLimit", "Override Miss or Discard Limit = %1 %", false},
    {"scanQualityThreshold", "Scan Quality Threshold = %1", false},
    {"scanOutlierSigmaLevel", "Scan Outlier Sigma Level = %1", false},
    {"scanIncidenceAngle1", "Scan Incidence Angle Region 1 = %1 deg.", false},
    {"scanIncidenceAngle2", "Scan Incidence Angle Region 2 = %1 deg.", false},
    {"scanIncidenceAngle3", "Scan Incidence Angle Region 3 = %1 deg.", false},
    {"scanBoxDimension1", "Scan Box Dimension 1 = %1 in.", false},
    {"scanBoxDimension2", "Scan Box Dimension 2 = %1 in.", false},
    {"scanBoxDimension3", "Scan Box Dimension 3 = %1 in.", false},
    {"scanStacking1", "Scan Stacking 1 = %1", true},
    {"scanStacking2", "Scan Stacking 2 = %1", true},
    {"scanStacking3", "Scan Stacking 3 = %1", true},
    {"scanNumPoints1", "Scan Num Points 1 = %1", true},
    {"scanNumPoints2", "Scan Num Points 2 = %1", true},
    {"scanNumPoints3", "Scan Num Points 3 = %1", true},
    {"opCheckLinearityTolerance", "Op Check Linearity Tolerance = %1", false},
    {"opCheckFlipTestRangeTolerance", "Op Check Flip Test Range Tolerance = %1 in.", false},
    {"opCheckFlipTestAzTolerance", "Op Check Flip Test Az Tolerance = %1 deg.", false},
    {"opCheckFlipTestElTolerance", "Op Check Flip Test El Tolerance = %1 deg.", false},
    {"driftFailureLimit", "Drift Failure Limit = %1 in.", false},
    {"driftWarningLimit", "Drift Warning Limit = %1 in.", false},
    {"driftAboveWarningLimit", "Drift Above Warning Limit = %1 %", false},
    {"driftQualityThreshold", "Drift Quality Threshold = %1", false},
    {"driftMissLimit", "Drift Miss Limit = %1", true},
    {"filmThickness", "Film Thickness = %1 in.", false},
    {"overrideCountLimit", "Override Count Limit = %1", true},
    {"smallToolSize", "Small Tool Size = %1 in.", false},
    {"mediumToolSize", "Medium Tool Size = %1 in.", false},
    {"settingsName", "SETTINGS FILE NAME: %1", false},
};

// Distinct values: whole numbers where the dump prints whole numbers.
QString TypedValue(int i, const Binding& b) {
    // The name is free text, so it gets a comma and quotes to show that these survive the save and
    // the reading back.
    if (QLatin1String(b.field) == QLatin1String("settingsName"))
        return QStringLiteral("Rev 7, \"night shift\"");
    // No two rows get the same number, so two edits bound to each other's members would show up.
    // Row 0 types 1.25; row 20, a whole-number row, types 22.
    return b.whole ? QString::number(i + 2) : QString::number(i + 1.25, 'f', 2);
}
QString DumpedValue(int i, const Binding& b) {
    if (QLatin1String(b.field) == QLatin1String("settingsName"))
        return TypedValue(i, b);
    // The dump prints six decimals where two were typed, so row 0 is expected as 1.250000. The
    // fraction .25 is exact in binary, which keeps rounding out of the comparison.
    return b.whole ? QString::number(i + 2) : QString::number(i + 1.25, 'f', 6);
}

QStringList Dump(const QueltSettings& s) {
    QStringList lines;
    s.DumpToLines(lines);
    return lines;
}

// A record that differs from the defaults in numbers, lists and name, so that a reset or a lost
// member is noticed. Tests call it again to get the expected state after a cancelled edit.
QueltSettings Edited() {
    QueltSettings s;
    s.settingsName = "Rev C";
    s.locateRmsToleranceMedium = 0.0101;
    s.scanStacking[2] = 6;
    s.driftMissLimit = 3;
    s.checklistPreIml = {"Power on", "Target clean"};
    s.checklistPostTool = {"Sign off"};
    s.demoMode = 1; // no control: only the file sets it, and an edit must keep it
    return s;
}

} // namespace

class SettingsDialogTest : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        // Set after the base setup and before a session is made; the edits under test change this
        // very record.
        settings = Edited();
    }
    // "Edit Settings" from the administration, the settings dialog answered by `script`.
    void EditSettings(std::function<int(QDialog&)> script) {
        // The script must be queued before OnEditSettings, which does not return until the dialog
        // has been answered. Dialogs opened from inside the script take their answers from the
        // same queue.
        runner.QueueDialog(std::move(script));
        DQueltAdmin admin(Session());
        admin.OnEditSettings();
        EXPECT_EQ(runner.pendingDialogs(), 0) << "a queued dialog was never shown";
    }
    QString SavedLine() const { return "SUCCESS - saving QUELT settings file: " + SettingsPath(); }
    // Starts from a default record, so values equal to the edited ones can only have come from the
    // file. A failed load is recorded and the test goes on.
    QueltSettings ReadBack() const {
        QueltSettings s;
        EXPECT_TRUE(SettingsFile::Load(SettingsPath(), s, nullptr).ok);
        return s;
    }
};

TEST_F(SettingsDialogTest, EveryEditChangesItsOwnFieldAndTheFileReadsBackEqual) {
    const int count = static_cast<int>(std::size(kBindings));
    EditSettings([&](QDialog& d) {
        // FieldNames belongs to the concrete dialog, while the runner hands over a plain QDialog.
        // The cast holds because the settings dialog is the first one this action opens.
        auto& dialog = static_cast<DQueltSettings&>(d);
        EXPECT_EQ(dialog.windowTitle(), "QUELT System Settings");
        // Works together with Type below: the count finds an edit that has no row, and Type finds
        // a row whose edit is missing.
        EXPECT_EQ(dialog.FieldNames().size(), count) << "an edit without a row in this table";
        for (int i = 0; i < count; ++i)
            Type(d, kBindings[i].field, TypedValue(i, kBindings[i]));
        return Press(d, "okButton");
    });

    QStringList expected;
    // arg() replaces %1 and leaves a lone percent sign, as in the limits given in percent, as it
    // is.
    for (int i = 0; i < count; ++i)
        expected << QString::fromUtf8(kBindings[i].dump).arg(DumpedValue(i, kBindings[i]));
    const QStringList dump = Dump(settings);
    for (const QString& line : expected)
        EXPECT_TRUE(dump.contains(line)) << line.toStdString();

    EXPECT_EQ(runner.messages, QStringList{SavedLine()});
    EXPECT_TRUE(LogEntries().contains("MSG BOX: " + SavedLine()));
    // After a successful save the dump goes to the log as well; its first expected line stands for
    // the rest.
    EXPECT_TRUE(LogEntries().contains(expected.first()));
    const QueltSettings reread = ReadBack();
    EXPECT_TRUE(Same(reread, settings));
    EXPECT_EQ(reread.checklistPreIml, Edited().checklistPreIml) << "untouched lists are kept";
    EXPECT_EQ(reread.demoMode, 1);
}

TEST_F(SettingsDialogTest, ControlsSitInTheirGroups) {
    EditSettings([](QDialog& d) {
        // A set, because the order in which findChildren returns the boxes is of no interest. The
        // comparison is exact, so a new or renamed group must be entered here too.
        std::set<QString> titles;
        for (auto* box : d.findChildren<QGroupBox*>())
            titles.insert(box->title());
        const std::set<QString> expected{"Locate",
                                         "Individual Tooling Ball Tolerance",
                                         "Fit RMS Tolerance",
                                         "Scan Settings",
                                         "Adaptive Scan Settings",
                                         "Op-Check",
                                         "Drift",
                                         "Thickness",
                                         "Tool Size (based on farthest distance between TB)"};
        EXPECT_EQ(titles, expected);
        // Looks at the direct parent only, so a control inside a nested box belongs to the inner
        // box. A missing control or a parent of another type leaves box null and fails the check.
        auto inGroup = [&](const QString& control, const QString& group) {
            auto* w = d.findChild<QWidget*>(control);
            auto* box = w ? qobject_cast<QGroupBox*>(w->parentWidget()) : nullptr;
            EXPECT_TRUE(box && box->title() == group) << control.toStdString();
        };
        inGroup("checklistsButton", "Adaptive Scan Settings");
        inGroup("scanNumPoints3", "Adaptive Scan Settings");
        inGroup("overrideLocateBallRmsTolerance", "Fit RMS Tolerance");
        inGroup("driftMissLimit", "Drift");
        // A hidden default button takes the Enter key, so that OK does not get it. isHidden() is
        // asked because it tells whether the button itself was hidden, even while the dialog is
        // not on screen.
        auto* defBut = d.findChild<QPushButton*>("defaultButton");
        EXPECT_TRUE(defBut && defBut->isDefault() && defBut->isHidden());
        EXPECT_FALSE(d.findChild<QPushButton*>("okButton")->isDefault());
        return Press(d, "cancelButton");
    });
}

TEST_F(SettingsDialogTest, AnyNumberTheExchangeTakesIsStored) {
    // The edits take a fraction for a stacking value, which the dump prints as a whole number, a
    // negative count, blanks around an integer and an exponent. None of them is held to a range.
    EditSettings([](QDialog& d) {
        Type(d, "scanStacking2", "2.5");
        Type(d, "scanNumPoints1", "-3");
        Type(d, "driftMissLimit", " 7 ");
        Type(d, "filmThickness", "1e-3");
        return Press(d, "okButton");
    });
    // The edits count from 1 and the array from 0, so scanStacking2 is element 1. Exact comparison
    // works because text and literal convert to the same double.
    EXPECT_EQ(settings.scanStacking[1], 2.5);
    EXPECT_EQ(settings.scanNumPoints[0], -3.0);
    EXPECT_EQ(settings.driftMissLimit, 7);
    EXPECT_EQ(settings.filmThickness, 0.001);
    EXPECT_TRUE(Same(ReadBack(), settings));
}

TEST_F(SettingsDialogTest, RejectedValueKeepsTheDialogOpen) {
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
    };
    // The last two fields are integers, so 2.5 is refused here although a stacking field takes it.
    // The text nan needs its own case because Qt's number conversion accepts it.
    const Case cases[] = {
        {"scanQualityThreshold", "seventy", "Please enter a number."},
        {"filmThickness", "nan", "Please enter a number."},
        {"driftMissLimit", "2.5", "Please enter an integer."},
        {"overrideCountLimit", "", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        runner.messages.clear();
        EditSettings([&](QDialog& d) {
            // A valid change made before the bad one shows whether a refused OK has already stored
            // part of the input.
            Type(d, "settingsName", "Rev D");
            Type(d, c.field, c.typed);
            // Rejected is the result of a dialog not yet closed; it is the cancel below that ends
            // it.
            EXPECT_EQ(Press(d, "okButton"), QDialog::Rejected);
            EXPECT_EQ(runner.messages, QStringList{c.message});
            return Press(d, "cancelButton");
        });
        EXPECT_TRUE(Same(settings, Edited()));
    }
    EXPECT_FALSE(QFile::exists(SettingsPath()));
}

TEST_F(SettingsDialogTest, EnterInAFieldNeitherConfirmsNorCloses) {
    EditSettings([](QDialog& d) {
        // Key events need a window with focus, and isVisible() would be false for a dialog never
        // shown.
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        for (const char* field :
             {"settingsName", "locateQualityThreshold", "scanNumPoints2", "driftMissLimit"}) {
            auto* edit = d.findChild<QLineEdit*>(field);
            edit->setFocus();
            // 12 is valid in all four fields, so the dialog cannot be staying open because of a
            // refused value.
            edit->setText("12");
            // Return and the keypad's Enter are different key codes, and QDialog answers both by
            // clicking its default button, so both are tried.
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_TRUE(d.isVisible()) << field;
            EXPECT_EQ(d.result(), QDialog::Rejected) << field;
        }
        return Press(d, "cancelButton");
    });
    EXPECT_TRUE(Same(settings, Edited()));
    EXPECT_TRUE(runner.messages.isEmpty());
}

TEST_F(SettingsDialogTest, RestoreDefaultsThenOkKeepsOnlyTheName) {
    EditSettings([](QDialog& d) {
        Type(d, "settingsName", "typed, then lost");
        Type(d, "scanBoxDimension2", "0.5");
        Press(d, "restoreDefaultsButton");
        // The name goes back to the stored one, not to the typed text and not to a default.
        EXPECT_EQ(d.findChild<QLineEdit*>("settingsName")->text(), "Rev C");
        EXPECT_EQ(d.findChild<QLineEdit*>("locateRmsToleranceMedium")->text(), "0.009");
        return Press(d, "okButton");
    });
    // A default record with only the name set: the checklists and the demo mode, which have no
    // edit in this dialog, must be reset as well.
    QueltSettings expected;
    expected.settingsName = "Rev C";
    EXPECT_TRUE(Same(settings, expected));
    EXPECT_TRUE(Same(ReadBack(), expected));
    EXPECT_EQ(runner.messages, QStringList{SavedLine()});
}

TEST_F(SettingsDialogTest, CancelDiscardsEveryChangeToTheCopy) {
    struct Case {
        const char* what;
        std::function<void(QDialog&)> change;
    };
    // Runs while the settings dialog is open. The answer for the checklists is queued just before
    // the button that opens them, so it is the next one taken.
    auto editChecklists = [this](QDialog& d) {
        runner.QueueDialog([](QDialog& lists) {
            EXPECT_EQ(lists.windowTitle(), "Checklists");
            lists.findChild<QPlainTextEdit*>("preImlEdit")->setPlainText("Replaced item");
            lists.findChild<QPlainTextEdit*>("postToolEdit")->setPlainText("");
            return Press(lists, "okButton");
        });
        Press(d, "checklistsButton");
    };
    const Case cases[] = {
        {"Checklists, OK there", editChecklists},
        {"Restore Defaults", [](QDialog& d) { Press(d, "restoreDefaultsButton"); }},
        {"typed values", [](QDialog& d) { Type(d, "driftFailureLimit", "9"); }},
    };
    // The cases share one record; each may start from it because the check at the end of the case
    // before found it unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditSettings([&](QDialog& d) {
            c.change(d);
            // OK in the checklists dialog reaches only the working copy, so cancelling here must
            // undo that too.
            return Press(d, "cancelButton");
        });
        EXPECT_TRUE(Same(settings, Edited()));
    }
    EXPECT_TRUE(runner.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(SettingsPath()));
}

TEST_F(SettingsDialogTest, ChecklistsOkThenSettingsOkStoresTheLines) {
    EditSettings([this](QDialog& d) {
        // Both answers are queued before the two presses and are taken in this order: the first
        // visit is confirmed, the second cancelled. The cancelled visit must leave the lists of
        // the first as they were.
        runner.QueueDialog([](QDialog& lists) {
            EXPECT_EQ(lists.findChild<QPlainTextEdit*>("preImlEdit")->toPlainText(),
                      "Power on\nTarget clean");
            lists.findChild<QPlainTextEdit*>("preToolEdit")
                ->setPlainText("Tool wiped\n\nBalls seated, checked\n");
            lists.findChild<QPlainTextEdit*>("postToolEdit")->setPlainText("");
            return Press(lists, "okButton");
        });
        runner.QueueDialog([](QDialog& lists) {
            lists.findChild<QPlainTextEdit*>("preImlEdit")->setPlainText("Cancelled edit");
            return Press(lists, "cancelButton");
        });
        Press(d, "checklistsButton");
        Press(d, "checklistsButton");
        return Press(d, "okButton");
    });
    const QueltSettings reread = ReadBack();
    EXPECT_EQ(reread.checklistPreIml, (QStringList{"Power on", "Target clean"}));
    // The blank line in the middle stays as an empty item, while the line end after the last item
    // adds none: the typed text gives three items.
    EXPECT_EQ(reread.checklistPreTool, (QStringList{"Tool wiped", "", "Balls seated, checked"}));
    EXPECT_TRUE(reread.checklistPostIml.isEmpty());
    // Cleared text gives an empty list, not a list with one empty line.
    EXPECT_TRUE(reread.checklistPostTool.isEmpty());
    EXPECT_TRUE(Same(reread, settings));
}

TEST_F(SettingsDialogTest, UnwritableSettingsFileKeepsTheEditInForce) {
    // The configuration "folder" is a file: nothing can be created below it.
    ASSERT_TRUE(SaveFileAtomically(root + "blocked", "x"));
    // Must come before EditSettings, which makes the session from it. SettingsPath() follows the
    // change, so the expected message names the blocked path.
    configFolder = root + "blocked/";
    EditSettings([](QDialog& d) {
        Type(d, "filmThickness", "0.004");
        return Press(d, "okButton");
    });
    const QString failed = "FAILED - saving QUELT settings file: " + SettingsPath();
    EXPECT_EQ(runner.messages, QStringList{failed});
    EXPECT_TRUE(LogEntries().contains("MSG BOX: " + failed));
    // contains() compares whole entries, so the message box entry with its prefix does not count
    // as a match.
    EXPECT_FALSE(LogEntries().contains(failed)) << "no dump after a failed save";
    // The failed save does not take back the accepted edit: the record in memory keeps the new
    // value.
    EXPECT_DOUBLE_EQ(settings.filmThickness, 0.004);
}

// The file refuses a longer checklist when read, so the dialog refuses to take one.
TEST_F(SettingsDialogTest, AChecklistLongerThanTheFileHoldsIsRefusedInTheDialog) {
    // Taken from the settings class, so the test follows if the limit changes.
    const int limit = QueltSettings::kMaxChecklistLines;
    QStringList longest;
    for (int i = 1; i <= limit; ++i)
        longest << QString("Item %1").arg(i);
    EditSettings([&](QDialog& d) {
        runner.QueueDialog([&](QDialog& lists) {
            auto* edit = lists.findChild<QPlainTextEdit*>("postImlEdit");
            // One line above the limit. The dialog stays open after the refusal, which is why the
            // same edit can be filled again below.
            edit->setPlainText((longest + QStringList{"one too many"}).join('\n'));
            EXPECT_EQ(Press(lists, "okButton"), QDialog::Rejected) << "not taken";
            // Checked inside the script, before the later save adds its own message.
            EXPECT_EQ(runner.messages,
                      QStringList{QString("A checklist can hold at most %1 lines; this one has %2.")
                                      .arg(limit)
                                      .arg(limit + 1)});
            // Exactly the limit must be accepted, which places the border between the limit and
            // one more.
            edit->setPlainText(longest.join('\n'));
            return Press(lists, "okButton");
        });
        Press(d, "checklistsButton");
        return Press(d, "okButton");
    });
    EXPECT_EQ(settings.checklistPostIml, longest);
    // Reading the longest list back shows that the file and the dialog agree on the limit.
    EXPECT_EQ(ReadBack().checklistPostIml, longest);
}
