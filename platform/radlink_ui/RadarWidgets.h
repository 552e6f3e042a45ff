#pragma once
// One driver's windows: the video pane's picture, the status window and the connection dialog
// while it is open. Its client owns it, so the windows go with the client, which may outlive its
// CRadar while in use.

#include "RadarVideoView.h"
#include "RadarWidgetLink.h"

#include <QDialog>
#include <QPointer>

class RadarStatusWindow;

class RadarWidgets : public RadarWidgetHooks, public RadarPaneActions {
public:
    RadarWidgets(CRadar& radar, RadarWidgetClient& client);
    ~RadarWidgets() override;
    static std::unique_ptr<RadarWidgetHooks> Make(CRadar& radar, RadarWidgetClient& client);
    // The windows of `radar`; null only in a program whose maker makes other hooks.
    static RadarWidgets* Of(CRadar& radar);

    QWidget* OwnerWindow() const { return ownerWindow; }
    QPointer<QDialog> waitingDialog; // the connection dialog while it is open

    void ShowVideoIn(QWidget* pane);
    void DropVideo();
    void ShowStatus(bool visible);

    // RadarWidgetHooks
    void SetOwnerWindow(QWidget* owner) override { ownerWindow = owner; }
    bool ShowsVideo() const override { return video != nullptr; }
    void ShowFrame(const QByteArray& png, int width, int height, double fovDeg) override;
    void StateChanged() override;
    void ConnectionEnded() override;
    void DriverGone() override;

    // RadarPaneActions
    bool JogAim(double dAz, double dEl, QString& why) override;
    bool AimAtFrameOffset(double dAz, double dEl, QString& why) override;
    void AutoFocusFromPane() override;
    double AimElevation() const override { return client.State().aim.z; }

private:
    // Why a pane action was not taken, in the operator's words.
    QString BusyReason() const;

    CRadar& radar;
    RadarWidgetClient& client;
    QPointer<QWidget> ownerWindow;
    QPointer<RadarVideoView> video;
    QPointer<RadarStatusWindow> status;
};
