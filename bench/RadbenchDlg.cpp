/*
 * Connects the bench's controls to one radar driver object and logs what each call gives. A
 * handler that needs typed values first runs UpdateData and gives up with a log line if that
 * fails, then holds an InputCtrlLocker across the driver call with STOP! left usable. The locker
 * runs waiting messages, so OnStop or a close request can arrive while another handler is on the
 * stack. Two flags deal with that: StopNow ends a tight loop, and closePending keeps a refused
 * close until locks and spawned dialogs are gone.
 */
#include "RadbenchDlg.h"

#include "AboutDlg.h"
#include "InputCtrlLocker.h"

#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using ZELDDXFunctions::DDX_TextZEL;

namespace {
// Upper limit for typed lengths and for the SVI counts. It fits an int, which the casts in
// OnMeasureSVI depend on.
constexpr double kBig = 999999.0;
const QString kInvalidArgs = QStringLiteral("ERROR: invalid args, try again");
} // namespace

CRadbenchDlg::CRadbenchDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("RadbenchApp"));
    // A spawned bench is a window of its own beside its owner, not a panel inside it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The controls must exist before UpdateData(false) copies the members' starting values into
    // the edits.
    BuildControls();
    UpdateData(false);
}

CRadbenchDlg::~CRadbenchDlg() = default;

// Null for an id that is not in the map. The typed accessors below pass that null on, and also
// give null when the control is of another kind.
QWidget* CRadbenchDlg::Control(int id) const {
    const auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

QPushButton* CRadbenchDlg::Button(int id) const {
    return qobject_cast<QPushButton*>(Control(id));
}
QLineEdit* CRadbenchDlg::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}
QComboBox* CRadbenchDlg::Combo(int id) const {
    return qobject_cast<QComboBox*>(Control(id));
}
QRadioButton* CRadbenchDlg::Radio(int id) const {
    return qobject_cast<QRadioButton*>(Control(id));
}

// Newest first, the order in which Log keeps the list.
QStringList CRadbenchDlg::LogLines() const {
    QStringList lines;
    for (int i = 0; i < logList->count(); ++i)
        lines.append(logList->item(i)->text());
    return lines;
}

QList<CRadbenchDlg*> CRadbenchDlg::SpawnedDialogs() const {
    QList<CRadbenchDlg*> open;
    // Entries of deleted dialogs stay in the list as null pointers and are skipped here, as are
    // hidden dialogs.
    for (const QPointer<CRadbenchDlg>& d : spawned)
        if (d && d->isVisible())
            open.append(d.data());
    return open;
}

void CRadbenchDlg::Log(const QString& message) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd @ HH:mm:ss"));
    logList->insertItem(
        0, QStringLiteral("%1 - %2").arg(stamp, message.isNull() ? QStringLiteral("NULL") : message));
    // The oldest lines are at the bottom. takeItem hands the item over to the caller, so it has to
    // be deleted here.
    while (logList->count() > kMaxLogLines)
        delete logList->takeItem(logList->count() - 1);
    logList->scrollToTop();
}

void CRadbenchDlg::LogInvalidArgs() {
    Log(kInvalidArgs);
}

// With true the edits go into the members, with false the members go into the edits. The exchange
// covers the whole dialog, so a bad value in one field also stops handlers that do not use it:
// port 0 is enough to refuse a tooling ball measurement.
bool CRadbenchDlg::UpdateData(bool saveAndValidate) {
    DataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CRadbenchDlg::DoDataExchange(DataExchange& dx) {
    DDX_TextZEL(dx, Edit(IDC_HOST), host);
    DDX_TextZEL(dx, Edit(IDC_PORT), port, 1u, 65535u);
    DDX_TextZEL(dx, Edit(IDC_HERE_RADIUS), hereRadius, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_THERE_RADIUS), thereRadius, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_THERE_AZ), thereAz, -360.0, 360.0);
    DDX_TextZEL(dx, Edit(IDC_THERE_EL), thereEl, -90.0, 90.0);
    DDX_TextZEL(dx, Edit(IDC_THERE_RANGE), thereRange, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_SVI_AZ1), sviAz1, -360.0, 360.0);
    DDX_TextZEL(dx, Edit(IDC_SVI_EL1), sviEl1, -90.0, 90.0);
    DDX_TextZEL(dx, Edit(IDC_SVI_RANGE1), sviRange1, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_SVI_AZ2), sviAz2, -360.0, 360.0);
    DDX_TextZEL(dx, Edit(IDC_SVI_EL2), sviEl2, -90.0, 90.0);
    DDX_TextZEL(dx, Edit(IDC_SVI_RANGE2), sviRange2, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_SVI_BOXDIM), sviBoxDim, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_SVI_STACKING), sviStacking, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_SVI_NUMPTS), sviNumPts, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_FOCUS_MIN), focusMin, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_FOCUS_MAX), focusMax, 0.0, kBig);
    // The limit fits an int, so the cast in RunTightLoop cannot overflow.
    DDX_TextZEL(dx, Edit(IDC_LOOP_COUNT), loopCount, 0u, 9999999u);
    DDX_TextZEL(dx, Edit(IDC_POS_AZ), posAz, -360.0, 360.0);
    DDX_TextZEL(dx, Edit(IDC_POS_EL), posEl, -90.0, 90.0);
    DDX_TextZEL(dx, Edit(IDC_POS_RANGE), posRange, 0.0, kBig);
    DDX_TextZEL(dx, Edit(IDC_LASER_VALUE), laserValue, 0, 100);
    DDX_TextZEL(dx, Edit(IDC_CAMERA_DISTANCE), cameraDistance);
}

// ---- closing ----

void CRadbenchDlg::Run(Handler handler) {
    (this->*handler)();
    // The handler's own locker is gone by now. If an outer handler still holds one, the close is
    // left to the end of that handler's Run.
    if (closePending && !InputCtrlLocker::IsLocked(this))
        FinishPendingClose();
}

// Asks the spawned dialogs to close first. One that is busy refuses, stays visible and so keeps
// this dialog open too. Returns true only when this dialog is unlocked and no spawned one is left.
bool CRadbenchDlg::CanCloseNow() {
    for (CRadbenchDlg* d : SpawnedDialogs())
        d->close();
    const bool busy = InputCtrlLocker::IsLocked(this);
    if (!busy && SpawnedDialogs().isEmpty())
        return true;
    // Only the first refused attempt records the request and sends STOP; pressing close again does
    // not repeat the command. A busy spawned dialog sends its own STOP when it is asked to close.
    if (!closePending) {
        closePending = true;
        if (busy)
            OnStop();
    }
    return false;
}

void CRadbenchDlg::FinishPendingClose() {
    // Queued, so the handler that ended the wait is off the stack before the window goes.
    QTimer::singleShot(0, this, [this] {
        // More than one of these calls may be queued, from Run and from a spawned dialog that
        // finished. The first clears the flag and the others find nothing to do.
        if (!closePending)
            return;
        // Cleared before close, so that a close refused once more can set the flag and send STOP
        // afresh.
        closePending = false;
        close();
    });
}

// Guards the window's close button and calls of close. On a visible dialog QDialog::closeEvent
// goes on to call reject, so the check runs twice.
void CRadbenchDlg::closeEvent(QCloseEvent* event) {
    if (!CanCloseNow()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so it needs the same check.
void CRadbenchDlg::reject() {
    if (!CanCloseNow())
        return;
    QDialog::reject();
}

void CRadbenchDlg::ShowAbout() {
    CAboutDlg about(this);
    ModalRunner::Instance().RunModal(about);
}

// ---- connection ----

void CRadbenchDlg::OnInitialize() {
    // Anything but a checked RV7 button means RV8.
    const int hardwareClass = Radio(IDC_RV7)->isChecked() ? CRadar::kRV7 : CRadar::kRV8;
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    radar.Initialize(this, hardwareClass);
    Log(QStringLiteral("initialized radar"));
}

void CRadbenchDlg::OnConnect() {
    // Validated before the locker is made, so a refused entry never disables the dialog.
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    // Holds until the handler returns, so the log line below is also written under the lock.
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    if (radar.Connect(host, static_cast<int>(port)))
        Log(QStringLiteral("successfully connected to the radar"));
    else
        Log(QStringLiteral("ERROR: failed to connect to radar"));
}

void CRadbenchDlg::OnConnectWithDialog() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    if (!radar.ConnectWithDialog()) {
        Log(QStringLiteral("ERROR: failed to connect to radar"));
        return;
    }
    QString usedHost;
    int usedPort = 0;
    // Asks the driver which host and port its own dialog ended up with, since the fields here were
    // not used.
    radar.GetRadarConnectionInfo(usedHost, usedPort);
    // Members and edits must both change; otherwise the next UpdateData would bring back the old
    // text.
    host = usedHost;
    port = static_cast<unsigned int>(usedPort);
    // Only the two fields the driver filled are shown; text typed into the others stays as it is.
    DataExchange show(false);
    DDX_TextZEL(show, Edit(IDC_HOST), host);
    DDX_TextZEL(show, Edit(IDC_PORT), port);
    Log(QStringLiteral("successfully connected to the radar"));
    Log(QString::asprintf("host: %s, port: %d", qUtf8Printable(usedHost), usedPort));
}

void CRadbenchDlg::OnDisconnect() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    radar.Disconnect();
    Log(QStringLiteral("disconnected from the radar"));
}

void CRadbenchDlg::OnStatusShow() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    // The driver call gives no result here, so nothing is logged.
    radar.StatusWindowSetVisible(1);
}

void CRadbenchDlg::OnStatusHide() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    radar.StatusWindowSetVisible(0);
}

// ---- measuring ----

void CRadbenchDlg::LogMeasurement(const CRadarMeasurement& m) {
    // A reading holds range, azimuth and elevation in x, y and z, in that order. A reading of
    // (120, 30, 5) is logged as az=30.0000, el=5.0000, r=120.0000.
    const Vector& r = m.reading;
    Log(QString::asprintf("az=%0.4f, el=%0.4f, r=%0.4f, q=%0.4f", r.y, r.z, r.x, m.quality));
    const Vector xyz = CRadar::TYMeasToXYZInches(r);
    Log(QString::asprintf("x=%0.4f, y=%0.4f, z=%0.4f", xyz.x, xyz.y, xyz.z));
}

void CRadbenchDlg::OnMeasureToolingBallHere() {
    // Runs again on each pass of a tight loop. The outer locker has the edits disabled by then, so
    // the operator cannot change the values halfway.
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    CRadarMeasurement m;
    if (radar.MeasureToolingBallHere(hereRadius, m))
        LogMeasurement(m);
    else
        Log(QStringLiteral("ERROR: failed to measure"));
}

void CRadbenchDlg::OnMeasureToolingBallThere() {
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    CRadarMeasurement m;
    // Built as range, azimuth, elevation, not in the order of the fields on screen.
    if (radar.MeasureToolingBallThere(Vector(thereRange, thereAz, thereEl), thereRadius, m))
        LogMeasurement(m);
    else
        Log(QStringLiteral("ERROR: failed to measure"));
}

void CRadbenchDlg::OnMeasureSVI() {
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    CRadarMeasurement m;
    // Stacking and point count are typed as numbers but counted in whole shots: the fraction goes.
    const int stacking = static_cast<int>(sviStacking);
    // 12.9 points become 12, and anything below 1 becomes 0.
    const int numPts = static_cast<int>(sviNumPts);
    if (radar.MeasureSVI(Vector(sviRange1, sviAz1, sviEl1), Vector(sviRange2, sviAz2, sviEl2), sviBoxDim,
                         stacking, numPts, m))
        LogMeasurement(m);
    else
        Log(QStringLiteral("ERROR: failed to measure"));
}

// Repeats one of the single-measurement handlers loopCount times under a progress window. The
// handler reports nothing back, so a failed measurement is logged and the loop goes on; STOP! is
// what ends it early.
void CRadbenchDlg::RunTightLoop(Handler single, const QString& title) {
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    // A flag left set by an earlier STOP! would otherwise end this loop before its first measurement.
    StopNow = false;
    // The outer locker: the one inside each measurement then only raises and lowers the depth, and
    // the controls do not flicker between passes.
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    const int total = static_cast<int>(loopCount);
    ZELProgress progress;
    progress.Start(title);
    progress.Update(0, total);
    int ran = 0;
    // The flag is read between measurements. The click that sets it can be delivered while the
    // lockers inside a measurement run waiting messages.
    for (int i = 0; i < total && !StopNow; ++i) {
        (this->*single)();
        ++ran;
        progress.Update(i + 1, total);
    }
    progress.Close();
    // With a count of 10 and STOP! during the fourth measurement, ran is 4 and the line says 4 of
    // 10. A stop during the last one logs nothing here, nor does a count of 0.
    if (ran < total)
        Log(QString::asprintf("tight loop stopped after %d of %d measurements", ran, total));
}

void CRadbenchDlg::OnLoopHere() {
    // The handler is called directly, not through Run, so a close asked for during the loop waits
    // until the loop's own locker has gone.
    RunTightLoop(&CRadbenchDlg::OnMeasureToolingBallHere, QStringLiteral("measuring tooling balls here"));
}

void CRadbenchDlg::OnLoopThere() {
    RunTightLoop(&CRadbenchDlg::OnMeasureToolingBallThere, QStringLiteral("measuring tooling balls there"));
}

void CRadbenchDlg::OnLoopSVI() {
    RunTightLoop(&CRadbenchDlg::OnMeasureSVI, QStringLiteral("measuring SVI"));
}

// ---- aim, focus and camera ----

void CRadbenchDlg::OnAutoFocus() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    Log(radar.AutoFocus() ? QStringLiteral("autofocus successful")
                          : QStringLiteral("ERROR: failed to autofocus"));
}

void CRadbenchDlg::OnSetFocusLimits() {
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    // Both limits come from the edits in the unit the driver takes; nothing is converted here.
    Log(radar.SetFocusLimits(focusMin, focusMax) ? QStringLiteral("focus limits set")
                                                 : QStringLiteral("ERROR: failed to set focus limits"));
}

void CRadbenchDlg::OnGetFocusLimits() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    double minDistance = 0.0, maxDistance = 0.0;
    // The limits go to the log only; the edits and the members behind them keep what was typed.
    if (radar.GetFocusLimits(minDistance, maxDistance))
        Log(QString::asprintf("focus limits, min=%0.4f, max=%0.4f", minDistance, maxDistance));
    else
        Log(QStringLiteral("ERROR: unable to get focus limits"));
}

void CRadbenchDlg::OnSetPosition() {
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    // Same order as a reading: range, azimuth, elevation.
    Log(radar.SetPosition(Vector(posRange, posAz, posEl)) ? QStringLiteral("Position Set")
                                                          : QStringLiteral("ERROR: unable to set position"));
}

void CRadbenchDlg::OnGetPosition() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    Vector reading;
    if (radar.GetPosition(reading))
        Log(QString::asprintf("POS az=%0.4f, el=%0.4f, r=%0.4f", reading.y, reading.z, reading.x));
    else
        Log(QStringLiteral("ERROR: unable to get position"));
}

void CRadbenchDlg::OnSetRedLaserIntensity() {
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    // The exchange has already held the value to 0 to 100.
    Log(radar.SetRedLaserIntensity(laserValue) ? QStringLiteral("set red laser intensity")
                                               : QStringLiteral("ERROR: unable to set red laser intensity"));
}

void CRadbenchDlg::OnHome() {
    // Logged before the locker, whose constructor runs waiting messages, so the line can be
    // painted before the driver call blocks.
    Log(QStringLiteral("issuing HOME command"));
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    Log(radar.Home() ? QStringLiteral("HOME command completed successfully")
                     : QStringLiteral("ERROR: unable to HOME!"));
}

void CRadbenchDlg::OnCameraFocusSet() {
    if (!UpdateData()) {
        LogInvalidArgs();
        return;
    }
    // Logged ahead of the locker for the same reason as in OnHome.
    Log(QStringLiteral("setting camera focus distance"));
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    Log(radar.SetCameraFocusDistance(cameraDistance)
            ? QStringLiteral("Set Camera Focus Distance")
            : QStringLiteral("ERROR: unable to set camera focus distance!"));
}

void CRadbenchDlg::OnCameraAutoFocusEnable() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    Log(radar.SetCameraAutoFocus(1) ? QStringLiteral("Camera Auto Focus ENABLED")
                                    : QStringLiteral("ERROR: unable to enable camera auto focus!"));
}

void CRadbenchDlg::OnCameraAutoFocusDisable() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    Log(radar.SetCameraAutoFocus(0) ? QStringLiteral("Camera Auto Focus DISABLED")
                                    : QStringLiteral("ERROR: unable to disable camera auto focus!"));
}

void CRadbenchDlg::OnStartVideo() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    // The driver gets the dialog's pane to show the picture in, so the pane has to outlive the
    // video.
    radar.StartVideo(videoPane);
}

void CRadbenchDlg::OnStopVideo() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    radar.StopVideo();
}

// ---- stop and spawn ----

void CRadbenchDlg::OnStop() {
    Log(QStringLiteral("issuing STOP command"));
    // The flag first: a loop between two measurements sees it even when Stop has nothing to end.
    StopNow = true;
    // When STOP! interrupts another handler, this locker is a nested one and its end leaves the
    // controls disabled. StopNow stays set afterwards until the next tight loop clears it.
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    Log(radar.Stop() ? QStringLiteral("STOP command completed successfully")
                     : QStringLiteral("ERROR: unable to stop!"));
}

void CRadbenchDlg::OnSpawn() {
    Log(QStringLiteral("spawning new dialog"));
    // Owned by this dialog and closed with it; closing it on its own deletes it with its driver object.
    auto* dialog = new CRadbenchDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Kept as a guarded pointer, which turns null when the dialog deletes itself on closing.
    spawned.append(dialog);
    // QDialog hides itself before it emits finished, so SpawnedDialogs no longer lists the one
    // that is closing. When it was the last and this dialog was waiting to close, the close is
    // taken up again here.
    connect(dialog, &QDialog::finished, this, [this] {
        if (closePending && !InputCtrlLocker::IsLocked(this) && SpawnedDialogs().isEmpty())
            FinishPendingClose();
    });
    // Shifted by 40 pixels each way so that the new window does not cover its owner.
    dialog->move(pos() + QPoint(40, 40));
    dialog->show();
}
