// The bench's own rules around the driver calls: field checks before any call, the values it passes,
// region choice, tight loops with STOP!, closing while a call waits, spawned dialogs, input locking.

#include "BenchFixture.h"
#include "InputCtrlLocker.h"

#include "zel/ZelRuntime.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

using D = CRadbenchDlg;

namespace {
// Needs a connected dialog. A reading keeps range in x, azimuth in y and elevation in z, hence the
// crossed assignment. The ASSERT only leaves this helper; the calling test runs on after a failed
// aim.
void AimAtFirstBall(BenchFixture& f) {
    const Vector reading = f.ReadingOf(f.scene.balls.at(0).centre);
    f.SetText(D::IDC_POS_AZ, QString::number(reading.y, 'f', 6));
    f.SetText(D::IDC_POS_EL, QString::number(reading.z, 'f', 6));
    f.SetText(D::IDC_POS_RANGE, QString::number(reading.x, 'f', 6));
    ASSERT_EQ(f.Click(D::IDC_SET_POSITION), QStringList{"Position Set"});
    f.SetText(D::IDC_HERE_RADIUS, QString::number(f.scene.balls.at(0).radius));
}

TEST_F(BenchFixture, LogLinesAreStampedNewestFirstAndAbsentTextIsNull) {
    dialog->Log("first");
    dialog->Log(QString());
    dialog->Log("third");
    const QStringList lines = dialog->LogLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" - third"));
    EXPECT_TRUE(lines[1].endsWith(" - NULL"));
    EXPECT_TRUE(lines[2].endsWith(" - first"));
    // The stamp is the part before the first " - "; the dashes within the date have no spaces
    // around them and don't split it. Five seconds of slack cover a clock that ticks on between
    // logging and checking.
    const QDateTime stamp = QDateTime::fromString(lines[0].section(" - ", 0, 0), "yyyy-MM-dd @ HH:mm:ss");
    ASSERT_TRUE(stamp.isValid()) << lines[0].toStdString();
    EXPECT_LE(std::abs(stamp.secsTo(QDateTime::currentDateTime())), 5);
}

struct FieldCase {
    const char* name;
    int field;
    QString text;
    int button;
    QString op;      // the operation the button calls
    QString message; // the field check's message; empty when the value is accepted
};

std::ostream& operator<<(std::ostream& os, const FieldCase& c) {
    return os << c.name;
}

class FieldTest : public BenchFixture, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldTest, RejectedValueMakesNoCall) {
    const FieldCase& c = GetParam();
    ConnectBench(*dialog);
    SetText(c.field, c.text);
    // Taken after connecting and typing, so only what the press adds is compared. Port0 counts
    // Initialize, which a successful Connect sends as well.
    const qsizetype sent = tap->Requests(c.op).size();
    const qsizetype messages = runner->messages.size();

    const QStringList lines = Click(c.button);

    // An empty message marks an accepted value: no message box and exactly one more request. The
    // outcome of the call itself isn't checked.
    if (c.message.isEmpty()) {
        EXPECT_EQ(runner->messages.size(), messages);
        EXPECT_EQ(tap->Requests(c.op).size(), sent + 1);
        EXPECT_FALSE(lines.contains("ERROR: invalid args, try again"));
        return;
    }
    ASSERT_EQ(runner->messages.size(), messages + 1);
    EXPECT_EQ(runner->messages.last(), c.message);
    EXPECT_EQ(lines, QStringList{"ERROR: invalid args, try again"});
    EXPECT_EQ(tap->Requests(c.op).size(), sent) << "no driver call after a rejected field";
}

// Elevation stops at 90, yet azimuth 200 passes: Azimuth200 is the one accepted row. The row's
// name becomes part of the test name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Bench, FieldTest,
    ::testing::Values(FieldCase{"Elevation95", D::IDC_POS_EL, "95", D::IDC_SET_POSITION, "SetPosition",
                                "Please enter a number between -90 and 90."},
                      FieldCase{"Azimuth200", D::IDC_POS_AZ, "200", D::IDC_SET_POSITION, "SetPosition", ""},
                      FieldCase{"Port0", D::IDC_PORT, "0", D::IDC_CONNECT, "Initialize",
                                "Please enter an integer between 1 and 65535."},
                      FieldCase{"Laser101", D::IDC_LASER_VALUE, "101", D::IDC_SET_LASER,
                                "SetRedLaserIntensity", "Please enter an integer between 0 and 100."},
                      FieldCase{"NegativeLoopCount", D::IDC_LOOP_COUNT, "-1", D::IDC_LOOP_HERE,
                                "MeasureToolingBallHere", "Please enter an integer between 0 and 9999999."},
                      // The whole dialog is checked: a bad value in another group stops this button too.
                      FieldCase{"OtherGroupNotANumber", D::IDC_SVI_RANGE1, "ten", D::IDC_SET_POSITION,
                                "SetPosition", "Please enter a number between 0 and 999999."},
                      FieldCase{"RadiusNegative", D::IDC_THERE_RADIUS, "-0.5", D::IDC_MEASURE_THERE,
                                "MeasureToolingBallThere", "Please enter a number between 0 and 999999."}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(BenchFixture, AcceptedAzimuthReachesTheInstrument) {
    ConnectBench(*dialog);
    SetText(D::IDC_POS_AZ, "200");
    ASSERT_EQ(Click(D::IDC_SET_POSITION), QStringList{"Position Set"});
    const double az = server->Instrument().Aim().y;
    // Compared modulo a full turn, since the same direction may be held as -160: -160 - 200 is
    // -360, and its remainder by 360 is 0.
    EXPECT_NEAR(std::remainder(az - 200.0, 360.0), 0.0, 1e-9) << az;
}

// Both fields accept a fraction but the driver gets it cut off, not rounded: 2.7 goes out as 2 and
// 16.9 as 16, where rounding would give 3 and 17. The box dimension, which this test doesn't set,
// keeps its decimals. Only the request is checked, so the measurement itself may fail.
TEST_F(BenchFixture, StackingAndPointCountLoseTheirFraction) {
    ConnectBench(*dialog);
    SetText(D::IDC_SVI_STACKING, "2.7");
    SetText(D::IDC_SVI_NUMPTS, "16.9");
    Click(D::IDC_MEASURE_SVI);
    const QList<QJsonObject> sent = tap->Requests("MeasureSVI");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("stacking").toDouble(), 2.0);
    EXPECT_EQ(sent[0].value("numPts").toDouble(), 16.0);
    EXPECT_NEAR(sent[0].value("boxDim").toDouble(), 39.3701, 1e-12);
}

// The class is read from the radio buttons at each press of Initialize(), which sends a new
// request even on a connected bench. Going back to RV8 at the end shows that the choice can change
// in both directions.
TEST_F(BenchFixture, HardwareClassFollowsTheRadioButtons) {
    const struct {
        int radio;
        int hardwareClass;
    } cases[] = {{D::IDC_RV8, 1}, {D::IDC_RV7, 0}, {D::IDC_RV8, 1}};
    ConnectBench(*dialog);
    for (const auto& c : cases) {
        dialog->Radio(c.radio)->click();
        ASSERT_EQ(Click(D::IDC_INITIALIZE), QStringList{"initialized radar"});
        ASSERT_FALSE(tap->Requests("Initialize").isEmpty());
        // A missing field reads as -1; with the usual default of 0 it would pass for the RV7
        // value.
        EXPECT_EQ(tap->Requests("Initialize").last().value("hardwareClass").toInt(-1), c.hardwareClass)
            << "radio " << c.radio;
    }
}

// Region numbers start at 1 and list positions at 0, so position 2 must send region 3. The lists
// keep their selection between rows, which shows that each button reads its own: in the fourth row
// the manual list still stands at 2, and the automatic button must send 2, not 3.
TEST_F(BenchFixture, RegionListsChooseTheRegion) {
    const struct {
        int list, button, position, region; // region 0: none chosen
    } cases[] = {{D::IDC_MAN_REGION, D::IDC_MAN_LOSEP, -1, 0},
                 {D::IDC_AUTO_REGION, D::IDC_AUTO_LOSEP, -1, 0},
                 {D::IDC_MAN_REGION, D::IDC_MAN_LOSEP, 2, 3},
                 {D::IDC_AUTO_REGION, D::IDC_AUTO_LOSEP, 1, 2},
                 {D::IDC_MAN_REGION, D::IDC_MAN_LOSEP, 0, 1}};
    ConnectBench(*dialog);
    for (const auto& c : cases) {
        dialog->Combo(c.list)->setCurrentIndex(c.position);
        const qsizetype sent = tap->Requests("OpCheckLOSeparation").size();
        const QStringList lines = Click(c.button);
        const QList<QJsonObject> requests = tap->Requests("OpCheckLOSeparation");
        if (c.region == 0) {
            EXPECT_EQ(lines, QStringList{"ERROR: invalid region chosen"});
            EXPECT_EQ(requests.size(), sent) << "no driver call without a region";
            continue;
        }
        ASSERT_EQ(requests.size(), sent + 1);
        EXPECT_EQ(requests.last().value("region").toInt(), c.region) << "position " << c.position;
        EXPECT_EQ(lines.value(0), "LO Sep succeeded");
    }
}

TEST_F(BenchFixture, StopEndsATightLoopAndTheNextLoopRunsInFull) {
    ConnectBench(*dialog);
    AimAtFirstBall(*this);
    SetText(D::IDC_LOOP_COUNT, "5");
    InjectFault({{"kind", "stall"}, {"op", "MeasureToolingBallHere"}, {"times", 1}});
    bool stopPressed = false, connectEnabledMeanwhile = true, stopEnabledMeanwhile = false;
    // Runs inside Click(): the relay sees the request while the driver call is still waiting and
    // handling events. The zero timer moves the press out of the relay's read handler into a later
    // turn of that event handling. `stopPressed` keeps a later measurement from pressing STOP!
    // again.
    tap->onRequest = [&](const QJsonObject& request) {
        if (request.value("op") != "MeasureToolingBallHere" || stopPressed)
            return;
        stopPressed = true;
        // Pressed while the stalled measurement waits, as an operator would.
        QTimer::singleShot(0, dialog.get(), [&] {
            connectEnabledMeanwhile = dialog->Button(D::IDC_CONNECT)->isEnabled();
            stopEnabledMeanwhile = dialog->Button(D::IDC_STOP)->isEnabled();
            dialog->Button(D::IDC_STOP)->click();
        });
    };

    const QStringList stopped = Click(D::IDC_LOOP_HERE);

    // The order shows the nesting: STOP! logs its two lines while the measurement is still on the
    // stack, then the measurement fails and the loop reports 1 of 5.
    EXPECT_TRUE(
        LinesMatch(stopped, {"issuing STOP command", "STOP command completed successfully",
                             "ERROR: failed to measure", "tight loop stopped after 1 of 5 measurements"}));
    EXPECT_FALSE(connectEnabledMeanwhile);
    EXPECT_TRUE(stopEnabledMeanwhile);
    EXPECT_EQ(tap->Requests("MeasureToolingBallHere").size(), 1);
    EXPECT_EQ(ZELProgress::OpenCount(), 0);

    tap->onRequest = nullptr;
    SetText(D::IDC_LOOP_COUNT, "3");
    const QStringList full = Click(D::IDC_LOOP_HERE);
    EXPECT_TRUE(LinesMatch(full, {"az=%N, el=%N, r=%N, q=%N", "x=%N, y=%N, z=%N", "az=%N, el=%N, r=%N, q=%N",
                                  "x=%N, y=%N, z=%N", "az=%N, el=%N, r=%N, q=%N", "x=%N, y=%N, z=%N"}));
    // One request from the stopped loop plus three from the full one; an old stop request left
    // standing would have cut the second loop short.
    EXPECT_EQ(tap->Requests("MeasureToolingBallHere").size(), 4);
    EXPECT_TRUE(dialog->Button(D::IDC_CONNECT)->isEnabled());
}

// Counts the progress windows the loops open.
struct ProgressRecord {
    // Static because the presenters are created by the factory and owned elsewhere, out of the
    // test's reach. The list outlives a loop, so it is cleared before each row.
    static inline QStringList events;
};
// Never asks to cancel, so a loop shown through it isn't ended from the progress window.
class RecordingPresenter : public ProgressPresenter {
public:
    void Show(const QString& title) override { ProgressRecord::events << "show " + title; }
    void SetMessage(const QString&) override {}
    void SetProgress(int done, int total) override {
        ProgressRecord::events << QString("%1/%2").arg(done).arg(total);
    }
    bool CancelRequested() const override { return false; }
    void Close() override { ProgressRecord::events << "close"; }
};

TEST_F(BenchFixture, LoopsReportProgressAndZeroMeasuresNothing) {
    ZELProgress::SetPresenterFactory(
        []() -> std::unique_ptr<ProgressPresenter> { return std::make_unique<RecordingPresenter>(); });
    ConnectBench(*dialog);
    AimAtFirstBall(*this);
    const struct {
        int button;
        QString count, title, op;
        QStringList progress;
    } cases[] = {
        {D::IDC_LOOP_HERE, "0", "measuring tooling balls here", "MeasureToolingBallHere", {"0/0"}},
        {D::IDC_LOOP_THERE, "0", "measuring tooling balls there", "MeasureToolingBallThere", {"0/0"}},
        {D::IDC_LOOP_SVI, "0", "measuring SVI", "MeasureSVI", {"0/0"}},
        {D::IDC_LOOP_HERE,
         "2",
         "measuring tooling balls here",
         "MeasureToolingBallHere",
         {"0/2", "1/2", "2/2"}},
    };
    // Progress is reported once before the first measurement and again after each: a count of 2
    // gives 0/2, 1/2, 2/2. A count of 0 is valid: the window opens, reports 0/0 and closes, with
    // no request and no log line.
    for (const auto& c : cases) {
        ProgressRecord::events.clear();
        SetText(D::IDC_LOOP_COUNT, c.count);
        const qsizetype sent = tap->Requests(c.op).size();
        const QStringList lines = Click(c.button);
        EXPECT_EQ(ProgressRecord::events, QStringList{"show " + c.title} + c.progress + QStringList{"close"});
        EXPECT_EQ(tap->Requests(c.op).size(), sent + c.count.toInt());
        EXPECT_EQ(lines.size(), 2 * c.count.toInt()) << lines.join(" | ").toStdString();
    }
    // The factory was set by a static call and not on this dialog, so without this line tests that
    // run later in the process would record too.
    InstallProgressWindows();
}

TEST_F(BenchFixture, ClosingWhileACallWaitsStopsItAndClosesAfterwards) {
    ConnectBench(*dialog);
    AimAtFirstBall(*this);
    InjectFault({{"kind", "stall"}, {"op", "MeasureToolingBallHere"}, {"times", 1}});
    bool visibleAfterClose = false;
    // The close comes from within the waiting call, by the same zero timer as in the STOP! test.
    // The dialog can't go at once, because the button handler that made the call is still running
    // on it; closing only issues the STOP and is finished later.
    tap->onRequest = [&](const QJsonObject& request) {
        if (request.value("op") == "MeasureToolingBallHere")
            QTimer::singleShot(0, dialog.get(), [&] {
                dialog->close();
                visibleAfterClose = dialog->isVisible();
            });
    };

    const QStringList lines = Click(D::IDC_MEASURE_HERE);

    EXPECT_TRUE(visibleAfterClose) << "the dialog stays while its call waits";
    EXPECT_EQ(lines, (QStringList{"issuing STOP command", "STOP command completed successfully",
                                  "ERROR: failed to measure"}));
    EXPECT_TRUE(WaitFor([&] { return !dialog->isVisible(); })) << "closed once the call returned";
}

TEST_F(BenchFixture, SpawnedDialogWorksOnItsOwnConnection) {
    ConnectBench(*dialog);
    ASSERT_EQ(Click(D::IDC_SPAWN), QStringList{"spawning new dialog"});
    ASSERT_EQ(dialog->SpawnedDialogs().size(), 1);
    // A QPointer turns null when the dialog is deleted, which is how the end of the test sees the
    // release; a plain pointer would dangle.
    QPointer<CRadbenchDlg> child = dialog->SpawnedDialogs().first();
    EXPECT_EQ(child->Edit(D::IDC_PORT)->text(), "8000") << "a spawned dialog starts from the defaults";
    EXPECT_NE(&child->Radar(), &dialog->Radar());

    const qsizetype parentLines = dialog->LogLines().size();
    ConnectBench(*child);
    ASSERT_TRUE(WaitFor([&] { return server->ConnectionCount() == 2; }));
    EXPECT_TRUE(LinesMatch(Click(*child, D::IDC_GET_POSITION), {"POS az=%N, el=%N, r=%N"}));
    EXPECT_EQ(dialog->LogLines().size(), parentLines) << "the child logs into its own list";

    child->close();
    EXPECT_TRUE(WaitFor([&] { return child.isNull() && server->ConnectionCount() == 1; }))
        << "closing the child releases it and its connection";
    EXPECT_TRUE(LinesMatch(Click(D::IDC_GET_POSITION), {"POS az=%N, el=%N, r=%N"}));
}

TEST_F(BenchFixture, InputLockersNestAndSpareStopLogAndOtherWindows) {
    ASSERT_EQ(Click(D::IDC_SPAWN), QStringList{"spawning new dialog"});
    CRadbenchDlg* child = dialog->SpawnedDialogs().first();
    dialog->Edit(D::IDC_HOST)->setEnabled(false); // disabled for a reason of its own
    QWidget* inputs[] = {dialog->Button(D::IDC_CONNECT), dialog->Edit(D::IDC_PORT),
                         dialog->Combo(D::IDC_MAN_REGION), dialog->Radio(D::IDC_RV8)};
    auto allDisabled = [&] {
        for (QWidget* w : inputs)
            if (w->isEnabled())
                return false;
        return true;
    };
    {
        // Both lockers name STOP! as an exception. Two are held on the same window, and leaving
        // the inner scope must not enable anything while the outer one lives.
        InputCtrlLocker outer(dialog.get(), {dialog->Button(D::IDC_STOP)});
        {
            InputCtrlLocker inner(dialog.get(), {dialog->Button(D::IDC_STOP)});
            EXPECT_TRUE(allDisabled());
        }
        EXPECT_TRUE(allDisabled()) << "the outer locker still holds";
        EXPECT_TRUE(InputCtrlLocker::IsLocked(dialog.get()));
        EXPECT_TRUE(dialog->Button(D::IDC_STOP)->isEnabled());
        EXPECT_TRUE(dialog->Control(D::IDC_LOG)->isEnabled());
        EXPECT_TRUE(child->Button(D::IDC_CONNECT)->isEnabled()) << "another window's controls";
        EXPECT_FALSE(InputCtrlLocker::IsLocked(child));
    }
    EXPECT_FALSE(InputCtrlLocker::IsLocked(dialog.get()));
    for (QWidget* w : inputs)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(dialog->Edit(D::IDC_HOST)->isEnabled()) << "left as it was before the lock";
}
} // namespace

namespace {
// Here the owner is closed while its child is the one waiting. The STOP lines are expected in the
// child's log, since it is the child's call that has to end before either dialog can go.
TEST_F(BenchFixture, ClosingTheOwnerWaitsForASpawnedDialogsCall) {
    ASSERT_EQ(Click(D::IDC_SPAWN), QStringList{"spawning new dialog"});
    QPointer<CRadbenchDlg> child = dialog->SpawnedDialogs().first();
    ConnectBench(*child);
    const Vector ball = ReadingOf(scene.balls.at(0).centre);
    // Measure There takes its target from these fields, so unlike in the Measure Here tests no Set
    // Position comes first.
    SetText(*child, D::IDC_THERE_AZ, QString::number(ball.y, 'f', 6));
    SetText(*child, D::IDC_THERE_EL, QString::number(ball.z, 'f', 6));
    SetText(*child, D::IDC_THERE_RANGE, QString::number(ball.x, 'f', 6));
    InjectFault({{"kind", "stall"}, {"op", "MeasureToolingBallThere"}, {"times", 1}});
    bool ownerVisibleAfterClose = false, childVisibleAfterClose = false;
    tap->onRequest = [&](const QJsonObject& request) {
        if (request.value("op") == "MeasureToolingBallThere")
            QTimer::singleShot(0, dialog.get(), [&] {
                dialog->close();
                ownerVisibleAfterClose = dialog->isVisible();
                // `child` is tested first because close() might already have deleted it; then the
                // result is false and the check below fails without a crash.
                childVisibleAfterClose = child && child->isVisible();
            });
    };

    const QStringList lines = Click(*child, D::IDC_MEASURE_THERE);

    EXPECT_TRUE(ownerVisibleAfterClose && childVisibleAfterClose) << "both stay while the child's call waits";
    EXPECT_EQ(lines, (QStringList{"issuing STOP command", "STOP command completed successfully",
                                  "ERROR: failed to measure"}));
    EXPECT_TRUE(WaitFor([&] { return child.isNull() && !dialog->isVisible(); }))
        << "the child goes once its call returned, then its owner";
}

TEST_F(BenchFixture, AboutBoxFromTheDialogsMenu) {
    QAction* about = nullptr;
    for (QAction* a : dialog->actions())
        if (a->text() == "&About RadbenchApp...")
            about = a;
    ASSERT_NE(about, nullptr);
    QString shown = "<no text>";
    // Queued before the trigger: the box is modal, so trigger() doesn't return until the script
    // has answered it.
    runner->QueueDialog([&shown](QDialog& box) {
        if (const QLabel* text = box.findChild<QLabel*>("aboutText"))
            shown = text->text();
        return int(QDialog::Accepted);
    });
    about->trigger();
    EXPECT_EQ(runner->dialogTitles, QStringList{"About RadbenchApp"});
    EXPECT_EQ(runner->pendingDialogs(), 0);
    EXPECT_EQ(shown, "RadbenchApp Version 1.0");
}

// A long tight loop writes lines without end: the list keeps only the newest, newest on top.
TEST_F(BenchFixture, TheLogListKeepsTheNewestLinesWithinItsCap) {
    const int cap = CRadbenchDlg::kMaxLogLines;
    for (int i = 1; i <= cap + 25; ++i)
        dialog->Log(QString("line %1").arg(i));
    const QStringList lines = dialog->LogLines();
    ASSERT_EQ(lines.size(), cap);
    EXPECT_TRUE(lines.first().endsWith(QString(" - line %1").arg(cap + 25))) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().endsWith(" - line 26")) << lines.last().toStdString();
}
} // namespace
