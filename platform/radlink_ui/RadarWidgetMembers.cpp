// CRadar's members that show a window. The protocol client cannot make its windows itself, so this
// file, which every program calling one of these members links, hands it their maker first.
#include "radlink/Radar.h"

#include "RadarConnectDialog.h"
#include "RadarWidgets.h"
#include "zel/ZelWindows.h"

#include <QApplication>

namespace {
[[maybe_unused]] const bool kMakerSet = [] {
    RadarWidgetLink::SetMaker(&RadarWidgets::Make);
    return true;
}();

// The windows of `radar`; null, with the driver's last error set, when it has none.
RadarWidgets* WindowsOf(CRadar& radar) {
    RadarWidgets* widgets = RadarWidgets::Of(radar);
    if (!widgets)
        RadarWidgetLink::Client(radar).Fail("the driver's windows are not available in this program");
    return widgets;
}

bool HasWindowSystem(CRadar& radar, const char* window) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    RadarWidgetLink::Client(radar).Fail(QString("the %1 needs a window system").arg(window));
    return false;
}
} // namespace

int CRadar::ConnectWithDialog() {
    RadarWidgetClient& client = RadarWidgetLink::Client(*this); // outlives this object while in use
    if (!client.BusyCheck())
        return 0;
    if (!HasWindowSystem(*this, "connection dialog"))
        return 0;
    RadarWidgets* widgets = WindowsOf(*this);
    if (!widgets)
        return 0;
    RadarConnectDialog dialog(widgets->OwnerWindow(), RadarWidgetLink::LastHost(),
                              RadarWidgetLink::LastPort());
    int answer = QDialog::Rejected;
    {
        RadarClientInUse inUse(client); // this object may be destroyed while the dialog is open
        widgets->waitingDialog = &dialog;
        answer = ModalRunner::Instance().RunModal(dialog);
        widgets->waitingDialog = nullptr;
        if (client.DriverGone())
            return 0;
    }
    if (answer != QDialog::Accepted) {
        client.Fail("connection cancelled");
        return 0;
    }
    // A scripted runner may close the dialog without its own check: check again.
    QString message;
    if (!RadarConnectDialog::Validate(dialog.Host(), dialog.PortText(), message)) {
        ModalRunner::Instance().MessageBox(message, QMessageBox::Ok, QMessageBox::Warning,
                                           dialog.windowTitle());
        client.Fail(message);
        return 0;
    }
    RadarWidgetLink::LastHost() = dialog.Host();
    RadarWidgetLink::LastPort() = dialog.Port();
    return Connect(dialog.Host(), dialog.Port());
}

int CRadar::StatusWindowSetVisible(int visible) {
    if (!HasWindowSystem(*this, "status window"))
        return 0;
    RadarWidgets* widgets = WindowsOf(*this);
    if (!widgets)
        return 0;
    widgets->ShowStatus(visible != 0);
    return 1;
}

int CRadar::StartVideo(QWidget* pane) {
    RadarWidgetClient& client = RadarWidgetLink::Client(*this);
    if (!pane) {
        client.Fail("no video pane given");
        return 0;
    }
    RadarWidgets* widgets = WindowsOf(*this);
    if (!widgets || !client.StartVideoStream())
        return 0;
    widgets->ShowVideoIn(pane);
    return 1;
}

int CRadar::StopVideo() {
    RadarWidgetLink::Client(*this).StopVideoStream();
    if (RadarWidgets* widgets = RadarWidgets::Of(*this))
        widgets->DropVideo();
    return 1;
}
