// Every bench button against the simulator: the log lines it writes when the instrument does what
// it is asked, and when it fails (a fault injected into the simulator, or a bench that is not
// connected). Each case starts from a bench that has pressed Initialize() and Connect().

#include "BenchFixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

using D = CRadbenchDlg;

namespace {
using Prepare = std::function<void(BenchFixture&)>;

// One press of one button and what it must log. An empty `expected` means that nothing may be
// logged; an empty `op` switches the request check off rather than asserting that nothing was
// sent. `prepare` may be left empty.
struct ButtonCase {
    std::string name;
    int button;
    QStringList expected;
    QString op;        // operation that must reach the instrument ("" for none)
    QJsonObject fault; // injected before the press (none: a success case)
    Prepare prepare;
};

std::ostream& operator<<(std::ostream& os, const ButtonCase& c) {
    return os << c.name;
}

// The relay records a request before passing it on, so the operation still counts as sent although
// the simulator drops the connection.
QJsonObject Drop() {
    return {{"kind", "dropConnection"}, {"after", 0}};
}
QJsonObject OpCheckFails(const QString& op) {
    return {{"kind", "opCheckFail"}, {"op", op}, {"mode", "error"}};
}
QJsonObject BallFails(const QString& ball) {
    return {{"kind", "measureFail"}, {"balls", QJsonArray{ball}}};
}

// Writes a reading into three fields: y is azimuth, z elevation and x range, so the parameter
// order differs from the vector's. The format asks for six decimals, since QString::number would
// otherwise keep only six significant digits: 123.456789 would become 123.457.
void SetReading(BenchFixture& f, int azId, int elId, int rangeId, const Vector& reading) {
    f.SetText(azId, QString::number(reading.y, 'f', 6));
    f.SetText(elId, QString::number(reading.z, 'f', 6));
    f.SetText(rangeId, QString::number(reading.x, 'f', 6));
}

// Ball centres are stored in the tool frame, while the fields take instrument readings, hence the
// conversion. `index` must be that of a ball in the scene.
Vector BallReading(BenchFixture& f, int index) {
    return f.ReadingOf(f.scene.balls.at(index).centre);
}

// Puts the beam on the first tooling ball.
void AimAtBall(BenchFixture& f) {
    SetReading(f, D::IDC_POS_AZ, D::IDC_POS_EL, D::IDC_POS_RANGE, BallReading(f, 0));
    ASSERT_EQ(f.Click(D::IDC_SET_POSITION), QStringList{"Position Set"});
}

// Puts the beam where nothing is: straight up, away from the tool below the instrument.
void AimAtNothing(BenchFixture& f) {
    // Range 100, azimuth 0, elevation 90, the highest elevation the field check lets through.
    SetReading(f, D::IDC_POS_AZ, D::IDC_POS_EL, D::IDC_POS_RANGE, Vector(100.0, 0.0, 90.0));
    ASSERT_EQ(f.Click(D::IDC_SET_POSITION), QStringList{"Position Set"});
}

// Measure Here measures where the beam points, so the beam has to be on the ball before the press;
// only the radius is typed in for it.
void BallHere(BenchFixture& f) {
    AimAtBall(f);
    f.SetText(D::IDC_HERE_RADIUS, QString::number(f.scene.balls.at(0).radius));
}

// Measure There takes the target from its own fields, so no Set Position is needed. This is the
// second ball, and the failing case must name that same one.
void BallThere(BenchFixture& f) {
    SetReading(f, D::IDC_THERE_AZ, D::IDC_THERE_EL, D::IDC_THERE_RANGE, BallReading(f, 1));
    f.SetText(D::IDC_THERE_RADIUS, QString::number(f.scene.balls.at(1).radius));
}

// Two readings an inch either side of the inner surface at the first drive point.
void SviAtDrivePoint(BenchFixture& f) {
    // Only x, the range, is shifted, so both readings lie on one line of sight with the surface
    // between them: at a range of 50 they would be 49 and 51, with equal angles.
    const Vector target = f.ReadingOf(SimDemo::DrivePoints(f.scene).at(0).iml);
    SetReading(f, D::IDC_SVI_AZ1, D::IDC_SVI_EL1, D::IDC_SVI_RANGE1, target - Vector(1, 0, 0));
    SetReading(f, D::IDC_SVI_AZ2, D::IDC_SVI_EL2, D::IDC_SVI_RANGE2, target + Vector(1, 0, 0));
    f.SetText(D::IDC_SVI_BOXDIM, "0.1");
    f.SetText(D::IDC_SVI_NUMPTS, "16");
}

// The fault takes the point in tool coordinates, not as a reading, and must use the same drive
// point as SviAtDrivePoint().
QJsonObject SviPointFails(const SimScene& scene) {
    const Vector p = SimDemo::DrivePoints(scene).at(0).iml;
    return {{"kind", "measureFail"}, {"points", QJsonArray{QJsonArray{p.x, p.y, p.z}}}, {"pointRadius", 1.0}};
}

void Disconnected(BenchFixture& f) {
    ASSERT_EQ(f.Click(D::IDC_DISCONNECT), QStringList{"disconnected from the radar"});
}

void DisconnectedWithClosedPort(BenchFixture& f) {
    Disconnected(f);
    f.refusing = std::make_unique<RefusingPort>(); // held until the case ends
    ASSERT_TRUE(f.refusing->IsBound());
    // Connecting left the relay's port in this field; without the change the press would reach the
    // simulator and succeed.
    f.SetText(D::IDC_PORT, QString::number(f.refusing->Port()));
}

void DialogAnswersWithRelay(BenchFixture& f) {
    Disconnected(f);
    const quint16 port = f.tap->Port();
    // The answer is queued now and used when the button opens the dialog. The port is copied into
    // the lambda, which runs after this function has returned. The fields are found by object
    // name, so those names in the dialog have to stay as they are.
    f.runner->QueueDialog([port](QDialog& d) {
        d.findChild<QLineEdit*>("host")->setText("127.0.0.1");
        d.findChild<QLineEdit*>("port")->setText(QString::number(port));
        return int(QDialog::Accepted);
    });
}

// A measurement that succeeds writes these two lines. %N wants four decimals, so 12.3456 fits and
// 12.345600 doesn't.
const QStringList kMeasurementLines{"az=%N, el=%N, r=%N, q=%N", "x=%N, y=%N, z=%N"};

std::vector<ButtonCase> Cases() {
    // The cases are built without a fixture, so this is a separate scene from the fixture's. The
    // faults name balls and points of this one while the setup functions aim with the other; the
    // failing cases work only as long as both hold the same balls and drive points.
    const SimScene scene = SimDemo::BuildScene();
    // The automatic buttons log each result, while the manual ones log only the verdict.
    // LinesMatch() goes line by line, so the list has to keep the order in which the dialog
    // writes: the verdict, the numbers, then the pass flags.
    const QStringList selfTest{"self-test succeeded",
                               "RefArmLength=%F",
                               "RefArmQuality=%F",
                               "MirrorMeasurementCount=%D",
                               "MirrorMeasurementRangeMean=%F",
                               "MirrorMeasurementRangeStdDev=%F",
                               "MirrorMeasurementQualityMean=%F",
                               "MirrorMeasurementQualityStdDev=%F",
                               "PassedRefArmQuality=%B",
                               "PassedMirrorOffsetDelta=%B",
                               "PassedMirrorOffsetStdDev=%B",
                               "PassedMirrorMeanQuality=%B",
                               "PassedOverall=%B"};
    // Both halves carry the same five statistics, primary first. The separation cases select no
    // region and so depend on the dialog starting with one selected; without a selection the press
    // logs an error and calls nothing.
    const QStringList loSep{"LO Sep succeeded",
                            "PrimaryLO=%D",
                            "SecondaryLO=%D",
                            "PrimaryLOMeasurementCount=%D",
                            "PrimaryLOMeasurementRangeMean=%F",
                            "PrimaryLOMeasurementRangeStdDev=%F",
                            "PrimaryLOMeasurementQualityMean=%F",
                            "PrimaryLOMeasurementQualityStdDev=%F",
                            "SecondaryLOMeasurementCount=%D",
                            "SecondaryLOMeasurementRangeMean=%F",
                            "SecondaryLOMeasurementRangeStdDev=%F",
                            "SecondaryLOMeasurementQualityMean=%F",
                            "SecondaryLOMeasurementQualityStdDev=%F"};
    // The flip cases need no fault: the outcome follows from the aim, a ball for success and empty
    // space for failure. The difference line has no quality field, unlike the two above it.
    const QStringList flip{"flip test succeeded", "front measurement: r=%F, theta=%F, phi=%F, quality=%F",
                           "back measurement: r=%F, theta=%F, phi=%F, quality=%F",
                           "front/back difference: r=%F, theta=%F, phi=%F"};
    // Connect expects an Initialize request, because that is what connecting sends.
    // ConnectWithDialogCancelled queues no answer for the dialog and relies on the scripted runner
    // then not accepting it. StopNotConnected and ConnectNobodyListens name no operation, as
    // without a connection no request can reach the simulator. The failing focus, position and
    // camera cases drop the connection, while the failing measurements use a fault aimed at their
    // target.
    return {
        {"Initialize", D::IDC_INITIALIZE, {"initialized radar"}, "Initialize", {}, {}},
        {"Connect", D::IDC_CONNECT, {"successfully connected to the radar"}, "Initialize", {}, Disconnected},
        {"ConnectNobodyListens",
         D::IDC_CONNECT,
         {"ERROR: failed to connect to radar"},
         "",
         {},
         DisconnectedWithClosedPort},
        {"ConnectWithDialog",
         D::IDC_CONNECT_WITH_DIALOG,
         {"successfully connected to the radar", "host: %S, port: %D"},
         "Initialize",
         {},
         DialogAnswersWithRelay},
        {"ConnectWithDialogCancelled",
         D::IDC_CONNECT_WITH_DIALOG,
         {"ERROR: failed to connect to radar"},
         "",
         {},
         Disconnected},
        {"Disconnect", D::IDC_DISCONNECT, {"disconnected from the radar"}, "", {}, {}},
        {"MeasureHere", D::IDC_MEASURE_HERE, kMeasurementLines, "MeasureToolingBallHere", {}, BallHere},
        {"MeasureHereFails",
         D::IDC_MEASURE_HERE,
         {"ERROR: failed to measure"},
         "MeasureToolingBallHere",
         BallFails(scene.balls.at(0).name),
         BallHere},
        {"MeasureThere", D::IDC_MEASURE_THERE, kMeasurementLines, "MeasureToolingBallThere", {}, BallThere},
        {"MeasureThereFails",
         D::IDC_MEASURE_THERE,
         {"ERROR: failed to measure"},
         "MeasureToolingBallThere",
         BallFails(scene.balls.at(1).name),
         BallThere},
        {"MeasureSVI", D::IDC_MEASURE_SVI, kMeasurementLines, "MeasureSVI", {}, SviAtDrivePoint},
        {"MeasureSVIFails",
         D::IDC_MEASURE_SVI,
         {"ERROR: failed to measure"},
         "MeasureSVI",
         SviPointFails(scene),
         SviAtDrivePoint},
        {"AutoFocus", D::IDC_AUTOFOCUS, {"autofocus successful"}, "AutoFocus", {}, AimAtBall},
        {"AutoFocusFails", D::IDC_AUTOFOCUS, {"ERROR: failed to autofocus"}, "AutoFocus", Drop(), AimAtBall},
        {"SetFocusLimits", D::IDC_SET_FOCUS_LIMITS, {"focus limits set"}, "SetFocusLimits", {}, {}},
        {"SetFocusLimitsFails",
         D::IDC_SET_FOCUS_LIMITS,
         {"ERROR: failed to set focus limits"},
         "SetFocusLimits",
         Drop(),
         {}},
        {"GetFocusLimits",
         D::IDC_GET_FOCUS_LIMITS,
         {"focus limits, min=%N, max=%N"},
         "GetFocusLimits",
         {},
         {}},
        {"GetFocusLimitsFails",
         D::IDC_GET_FOCUS_LIMITS,
         {"ERROR: unable to get focus limits"},
         "GetFocusLimits",
         Drop(),
         {}},
        {"SetPosition", D::IDC_SET_POSITION, {"Position Set"}, "SetPosition", {}, {}},
        {"SetPositionFails",
         D::IDC_SET_POSITION,
         {"ERROR: unable to set position"},
         "SetPosition",
         Drop(),
         {}},
        {"GetPosition", D::IDC_GET_POSITION, {"POS az=%N, el=%N, r=%N"}, "GetPosition", {}, {}},
        {"GetPositionFails",
         D::IDC_GET_POSITION,
         {"ERROR: unable to get position"},
         "GetPosition",
         Drop(),
         {}},
        {"SetRedLaserIntensity",
         D::IDC_SET_LASER,
         {"set red laser intensity"},
         "SetRedLaserIntensity",
         {},
         {}},
        {"SetRedLaserIntensityFails",
         D::IDC_SET_LASER,
         {"ERROR: unable to set red laser intensity"},
         "SetRedLaserIntensity",
         Drop(),
         {}},
        {"Home",
         D::IDC_HOME,
         {"issuing HOME command", "HOME command completed successfully"},
         "Home",
         {},
         {}},
        {"HomeFails", D::IDC_HOME, {"issuing HOME command", "ERROR: unable to HOME!"}, "Home", Drop(), {}},
        {"CameraFocusSet",
         D::IDC_CAMERA_SET,
         {"setting camera focus distance", "Set Camera Focus Distance"},
         "SetCameraFocusDistance",
         {},
         {}},
        {"CameraFocusSetFails",
         D::IDC_CAMERA_SET,
         {"setting camera focus distance", "ERROR: unable to set camera focus distance!"},
         "SetCameraFocusDistance",
         Drop(),
         {}},
        {"CameraAutoFocusOn",
         D::IDC_CAMERA_AF_ON,
         {"Camera Auto Focus ENABLED"},
         "SetCameraAutoFocus",
         {},
         {}},
        {"CameraAutoFocusOnFails",
         D::IDC_CAMERA_AF_ON,
         {"ERROR: unable to enable camera auto focus!"},
         "SetCameraAutoFocus",
         Drop(),
         {}},
        {"CameraAutoFocusOff",
         D::IDC_CAMERA_AF_OFF,
         {"Camera Auto Focus DISABLED"},
         "SetCameraAutoFocus",
         {},
         {}},
        {"CameraAutoFocusOffFails",
         D::IDC_CAMERA_AF_OFF,
         {"ERROR: unable to disable camera auto focus!"},
         "SetCameraAutoFocus",
         Drop(),
         {}},
        {"StatusShow", D::IDC_STATUS_SHOW, {}, "", {}, {}},
        {"StatusHide", D::IDC_STATUS_HIDE, {}, "", {}, {}},
        {"StartVideo", D::IDC_START_VIDEO, {}, "StartVideo", {}, {}},
        {"StopVideo", D::IDC_STOP_VIDEO, {}, "", {}, {}},
        {"Stop",
         D::IDC_STOP,
         {"issuing STOP command", "STOP command completed successfully"},
         "Stop",
         {},
         {}},
        {"StopNotConnected",
         D::IDC_STOP,
         {"issuing STOP command", "ERROR: unable to stop!"},
         "",
         {},
         Disconnected},
        {"ManualLinearization",
         D::IDC_MAN_LINEARIZATION,
         {"linearization succeeded"},
         "OpCheckLinearization",
         {},
         {}},
        {"ManualLinearizationFails",
         D::IDC_MAN_LINEARIZATION,
         {"ERROR: linearization failed"},
         "OpCheckLinearization",
         OpCheckFails("OpCheckLinearization"),
         {}},
        {"ManualFlipTest", D::IDC_MAN_FLIP, {"flip test succeeded"}, "OpCheckFlipTest", {}, AimAtBall},
        {"ManualFlipTestFails",
         D::IDC_MAN_FLIP,
         {"ERROR: flip test failed"},
         "OpCheckFlipTest",
         {},
         AimAtNothing},
        {"ManualSelfTest", D::IDC_MAN_SELF_TEST, {"self test succeeded"}, "OpCheckSelfTest", {}, {}},
        {"ManualSelfTestFails",
         D::IDC_MAN_SELF_TEST,
         {"ERROR: self test failed"},
         "OpCheckSelfTest",
         OpCheckFails("OpCheckSelfTest"),
         {}},
        {"ManualStareTest", D::IDC_MAN_STARE, {"stare test succeeded"}, "OpCheckStareTest", {}, {}},
        {"ManualStareTestFails",
         D::IDC_MAN_STARE,
         {"ERROR: stare test failed"},
         "OpCheckStareTest",
         OpCheckFails("OpCheckStareTest"),
         {}},
        {"ManualLOSeparation", D::IDC_MAN_LOSEP, {"LO Sep succeeded"}, "OpCheckLOSeparation", {}, {}},
        {"ManualLOSeparationFails",
         D::IDC_MAN_LOSEP,
         {"ERROR: LO Sep failed"},
         "OpCheckLOSeparation",
         OpCheckFails("OpCheckLOSeparation"),
         {}},
        {"ManualFullComp", D::IDC_MAN_FULL_COMP, {"full comp succeeded"}, "OpCheckFullComp", {}, {}},
        {"ManualFullCompFails",
         D::IDC_MAN_FULL_COMP,
         {"ERROR: full comp failed"},
         "OpCheckFullComp",
         OpCheckFails("OpCheckFullComp"),
         {}},
        {"AutoLinearization",
         D::IDC_AUTO_LINEARIZATION,
         {"linearization succeeded", "linearity=%F kHz"},
         "OpCheckLinearization",
         {},
         {}},
        {"AutoLinearizationFails",
         D::IDC_AUTO_LINEARIZATION,
         {"ERROR: linearization failed"},
         "OpCheckLinearization",
         OpCheckFails("OpCheckLinearization"),
         {}},
        {"AutoSelfTest", D::IDC_AUTO_SELF_TEST, selfTest, "OpCheckSelfTest", {}, {}},
        {"AutoSelfTestFails",
         D::IDC_AUTO_SELF_TEST,
         {"ERROR: self-test failed"},
         "OpCheckSelfTest",
         OpCheckFails("OpCheckSelfTest"),
         {}},
        {"AutoFlipTest", D::IDC_AUTO_FLIP, flip, "OpCheckFlipTest", {}, AimAtBall},
        {"AutoFlipTestFails",
         D::IDC_AUTO_FLIP,
         {"ERROR: flip test failed"},
         "OpCheckFlipTest",
         {},
         AimAtNothing},
        {"AutoLOSeparation", D::IDC_AUTO_LOSEP, loSep, "OpCheckLOSeparation", {}, {}},
        {"AutoLOSeparationFails",
         D::IDC_AUTO_LOSEP,
         {"ERROR: LO Sep failed"},
         "OpCheckLOSeparation",
         OpCheckFails("OpCheckLOSeparation"),
         {}},
    };
}

// Each case gets a new fixture object, so a fault or a dropped connection doesn't carry over to
// the next one.
class ButtonTest : public BenchFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, WritesItsLogLines) {
    const ButtonCase& c = GetParam();
    ConnectBench(*dialog);
    if (c.prepare)
        c.prepare(*this);
    // An ASSERT that failed in the setup has only left the setup function; without this check the
    // button would be pressed on a bench in the wrong state.
    if (HasFatalFailure())
        return;
    // Injected after the setup, because the setup makes driver calls too: AutoFocusFails first
    // aims at a ball, and a connection dropped earlier would make that aim fail instead of the
    // autofocus.
    if (!c.fault.isEmpty())
        InjectFault(c.fault);
    // Counted after connecting and setup, whose requests may be of the same operation: in the
    // Connect case an Initialize may already have gone out by then.
    const qsizetype sentBefore = tap->Requests(c.op).size();

    const QStringList lines = Click(c.button);

    EXPECT_TRUE(LinesMatch(lines, c.expected)) << "driver: " << dialog->Radar().LastError().toStdString();
    if (!c.op.isEmpty()) {
        EXPECT_EQ(tap->Requests(c.op).size(), sentBefore + 1) << c.op.toStdString() << " sent once";
    }
    EXPECT_TRUE(dialog->Button(D::IDC_CONNECT)->isEnabled()) << "controls enabled again after the call";
}

INSTANTIATE_TEST_SUITE_P(Bench, ButtonTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

// A host and port the driver's dialog accepted are shown in the bench's own fields.
TEST_F(BenchFixture, ConnectWithDialogShowsTheAddressInUse) {
    // ConnectBench() is not called first: it would put the relay's port into the Port field
    // itself, and the test could no longer tell whether the dialog's values had been copied there.
    DialogAnswersWithRelay(*this);
    const QStringList lines = Click(D::IDC_CONNECT_WITH_DIALOG);
    ASSERT_EQ(lines.size(), 2);
    // The same text is built from the two fields and from the driver's own connection data, and
    // both must equal the logged line, so the three can't disagree.
    const QString shown = QString("host: %1, port: %2")
                              .arg(dialog->Edit(D::IDC_HOST)->text(), dialog->Edit(D::IDC_PORT)->text());
    EXPECT_EQ(lines[1], shown);
    QString host;
    int port = 0;
    dialog->Radar().GetRadarConnectionInfo(host, port);
    EXPECT_EQ(shown, QString("host: %1, port: %2").arg(host).arg(port));
}
} // namespace
