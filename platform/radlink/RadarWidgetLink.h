#pragma once
// The protocol client's side of the driver's windows (the video pane, the status window and the
// connection dialog, which live in a library of their own with CRadar's members that need them).
// The client names no widget class: it tells a driver's windows what happened through the
// RadarWidgetHooks they give it, and they act on the client through RadarWidgetClient. A program
// without the window library makes no hooks, and its drivers only talk to the instrument.

#include "radlink/Radar.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <memory>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcRadlink)

// What the windows show of the client.
struct RadarClientState {
    bool connected = false;
    QString host;
    int port = 0;
    QString model, serial;  // from the instrument's greeting
    Vector aim;             // the last aim known, as a reading
    QString waitingFor;     // the operation of the call that waits for its reply; empty when none
    QString instrumentBusy; // the instrument's own busy state, from its events; empty when idle
    QString lastError;
};

// What the client tells a driver's windows; called on the user-interface thread.
class RadarWidgetHooks {
public:
    virtual ~RadarWidgetHooks() = default;
    // The window that owns the driver's dialogs and status window (CRadar::Initialize); may be null.
    virtual void SetOwnerWindow(QWidget* owner) = 0;
    // Frames are read only while a pane shows the video.
    virtual bool ShowsVideo() const = 0;
    // A frame whose fields were checked; the picture is the PNG as it came.
    virtual void ShowFrame(const QByteArray& png, int width, int height, double fovDeg) = 0;
    // The connection, the aim or the busy state changed.
    virtual void StateChanged() = 0;
    // The connection ended: a picture of it would be stale.
    virtual void ConnectionEnded() = 0;
    // The driver was destroyed while in use: its dialog closes, its windows go, and nothing may
    // reach the destroyed CRadar any more.
    virtual void DriverGone() = 0;
};

// What a driver's windows ask of the client. The client outlives its CRadar while in use.
class RadarWidgetClient {
public:
    virtual ~RadarWidgetClient() = default;
    virtual RadarClientState State() const = 0;
    virtual bool Fail(const QString& why) = 0; // sets the last error, returns false
    virtual bool BusyCheck() = 0;              // false (and the last error) while a call waits
    virtual bool StartVideoStream() = 0;       // the instrument starts sending frames
    virtual void StopVideoStream() = 0;        // sent without waiting for the reply
    // Marks the client in use across a frame that runs events (a modal dialog): a CRadar destroyed
    // meanwhile leaves its client alive until the last such frame has ended.
    virtual void BeginUse() = 0;
    virtual void EndUse() = 0;
    virtual bool DriverGone() const = 0;
};

class RadarClientInUse {
public:
    explicit RadarClientInUse(RadarWidgetClient& client) : client(client) { client.BeginUse(); }
    ~RadarClientInUse() { client.EndUse(); }
    RadarClientInUse(const RadarClientInUse&) = delete;
    RadarClientInUse& operator=(const RadarClientInUse&) = delete;

private:
    RadarWidgetClient& client;
};

// The way from a CRadar to its client and its windows.
class RadarWidgetLink {
public:
    // Makes the windows of `radar`, which act on `client`. The windows' library sets it before
    // main, from the file of the CRadar members that need it, so every program that can show a
    // driver window has it from the first Initialize on (which hands over the owner window).
    using Maker = std::unique_ptr<RadarWidgetHooks> (*)(CRadar& radar, RadarWidgetClient& client);
    static void SetMaker(Maker maker);
    // Null while no maker is set.
    static std::unique_ptr<RadarWidgetHooks> MakeHooks(CRadar& radar, RadarWidgetClient& client);
    // The windows of `radar`, made on first need; null while no maker is set.
    static RadarWidgetHooks* Hooks(CRadar& radar);
    static RadarWidgetClient& Client(CRadar& radar);

    // The address last used to connect in this program, which the connection dialog offers next
    // ("localhost" and 8000 before any).
    static QString& LastHost();
    static int& LastPort();
};
