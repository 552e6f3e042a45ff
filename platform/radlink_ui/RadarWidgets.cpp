/*
 * Keeps one driver's windows in step with its client and carries out what the video pane asks.
 * Frames and state changes come in from the client; keys and clicks go out as calls on the CRadar,
 * and a refusal is worded from the client's state. The windows are held by QPointer, since Qt
 * deletes them with their parents, so each use tests for null first.
 */
#include "RadarWidgets.h"

#include "RadarStatusWindow.h"

#include <QImage>
#include <algorithm>
#include <cmath>

RadarWidgets::RadarWidgets(CRadar& radar, RadarWidgetClient& client) : radar(radar), client(client) {}

RadarWidgets::~RadarWidgets() {
    // A window already deleted with its Qt parent has cleared its pointer and is not deleted
    // again.
    if (video)
        delete video;
    if (status)
        delete status;
}

std::unique_ptr<RadarWidgetHooks> RadarWidgets::Make(CRadar& radar, RadarWidgetClient& client) {
    return std::make_unique<RadarWidgets>(radar, client);
}

RadarWidgets* RadarWidgets::Of(CRadar& radar) {
    // No hooks at all and hooks of another class both come out as null.
    return dynamic_cast<RadarWidgets*>(RadarWidgetLink::Hooks(radar));
}

// ---- video pane ----

void RadarWidgets::ShowVideoIn(QWidget* pane) {
    // A view takes its size and event filter from the pane it was built on, so another pane needs
    // a new view; the same pane keeps its view and frame.
    if (video && video->parentWidget() != pane) {
        delete video;
        video = nullptr;
    }
    if (!video)
        video = new RadarVideoView(*this, pane);
    video->show();
}

void RadarWidgets::DropVideo() {
    if (!video)
        return;
    // Off the pane at once; deleted later because this may run inside one of its own events.
    if (QWidget* pane = video->parentWidget())
        pane->removeEventFilter(video);
    video->hide();
    video->setParent(nullptr);
    video->deleteLater();
    // The QPointer would clear only when the deferred deletion runs; ShowsVideo has to be false
    // from now on.
    video = nullptr;
}

void RadarWidgets::ShowFrame(const QByteArray& png, int width, int height, double fovDeg) {
    if (!video)
        return;
    QImage image;
    // A frame that fails to decode or differs from its stated size leaves the previous picture in
    // place.
    if (!image.loadFromData(png, "PNG") || image.width() != width || image.height() != height) {
        qCWarning(lcRadlink) << "dropped a video frame that is not the PNG it claims";
        return;
    }
    video->SetFrame(image, fovDeg);
}

void RadarWidgets::ConnectionEnded() {
    if (video)
        video->ClearFrame();
}

void RadarWidgets::DriverGone() {
    // Ends the modal run in ConnectWithDialog, which then asks the client's DriverGone and returns
    // without using the CRadar.
    if (waitingDialog)
        waitingDialog->reject();
    DropVideo();
    if (status) {
        status->hide();
        status->deleteLater();
        status = nullptr;
    }
}

// A key pressed while the last aim change still runs finds the instrument busy: the jog is dropped
// rather than queued, so that the beam never runs on after the key is let go.
bool RadarWidgets::JogAim(double dAz, double dEl, QString& why) {
    // Only the call's success counts: the reading is not used, and the target is built from the
    // client's last known aim.
    Vector reading;
    if (!radar.GetPosition(reading)) {
        why = BusyReason();
        qCWarning(lcRadlink) << "jog ignored:" << radar.LastError();
        return false;
    }
    return AimAtFrameOffset(dAz, dEl, why);
}

QString RadarWidgets::BusyReason() const {
    // Read this straight after the failed call, as the text depends on the state at that moment.
    // With no call waiting, the last error stands alone.
    const RadarClientState state = client.State();
    if (state.waitingFor == QLatin1String("SetPosition"))
        return QStringLiteral("the instrument is still moving");
    return !state.waitingFor.isEmpty() ? QStringLiteral("the instrument is busy (%1)").arg(state.lastError)
                                       : state.lastError;
}

bool RadarWidgets::AimAtFrameOffset(double dAz, double dEl, QString& why) {
    Vector target = client.State().aim;
    target.y += dAz;
    // Elevation stops at the limits: 89.9 + 0.2 becomes 90.
    target.z = std::clamp(target.z + dEl, -90.0, 90.0);
    // Wraps the azimuth, so 179.9 + 0.2 = 180.1 becomes -179.9. A result of exactly -180 is turned
    // into 180, which leaves one number for each direction.
    target.y = std::remainder(target.y, 360.0);
    if (target.y <= -180.0)
        target.y += 360.0;
    if (radar.SetPosition(target))
        return true;
    why = BusyReason();
    qCWarning(lcRadlink) << "aim from the video pane refused:" << radar.LastError();
    return false;
}

void RadarWidgets::AutoFocusFromPane() {
    // No reason goes back to the view, so a failure appears in the log and not over the picture.
    if (!radar.AutoFocus())
        qCWarning(lcRadlink) << "auto focus from the video pane failed:" << radar.LastError();
}

// ---- status window ----

void RadarWidgets::ShowStatus(bool visible) {
    // Hiding keeps the window for the next time and does not create one.
    if (!visible) {
        if (status)
            status->hide();
        return;
    }
    if (!status)
        status = new RadarStatusWindow(ownerWindow);
    // Filled before it is shown, so a new window does not appear with blank rows.
    StateChanged();
    status->show();
    status->raise();
}

void RadarWidgets::StateChanged() {
    if (status)
        status->Show(client.State());
}
