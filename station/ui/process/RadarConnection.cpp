// The context's instrument connection for a process window.

#include "job/RadarConnectionFile.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/QueltRadar.h"
#include "zel/ZelRuntime.h"

#include <QFile>

// Connects with the stored address when the connection file holds one, otherwise through the
// driver's dialog. True means the instrument is connected, even if its address could not be read
// back or saved; those failures only show a message. statusWindow is set first because
// QueltRadar::OnRadarPosition finds the read-out through it.
bool ActionWrapper::ConnectRadar(QWidget* owner, DMain* window) {
    statusWindow = window;
    const QString path = dataRoot + radarConnectionFile;
    const RadarConnectionFile file = RadarConnectionFile::Read(path);

    radar->SetTimeLimits(instrumentLimits.aimSeconds, instrumentLimits.measureSeconds);
    ZELProgress progress(QStringLiteral("Establishing Connection to ORVAN RV9 Radar..."));
    progress.SetMessage(QStringLiteral("Connecting..."));
    if (file.stored) {
        progress.SetMessage(QStringLiteral("Initializing..."));
        radar->Initialize(owner, CRadar::kRV9);
        if (!radar->Connect(file.address, file.port)) {
            // A stale address would fail every time: the next attempt asks the operator instead.
            QFile::remove(path);
            return false;
        }
    } else if (!radar->ConnectWithDialog()) {
        return false;
    }
    SetUpConnectedRadar();

    QString address;
    int port = 0;
    if (!radar->GetRadarConnectionInfo(address, port)) {
        progress.Close();
        ShowMessage(QStringLiteral("Unable to obtain the scanner's address and port."));
        return true;
    }
    AddLogEntry(QStringLiteral("**** Connected to Scanner at IP: %1  Port: %2").arg(address).arg(port));
    // A stored address that failed is deleted above, so the one the operator then gives in the
    // dialog is saved here and tried without asking next time; file.kept goes back as it was read.
    if (!RadarConnectionFile::Write(path, address, port, file.kept)) {
        progress.Close();
        ShowMessage(QStringLiteral("Unable to write the radar connection info to the connection file."));
        return true;
    }
    progress.Close();
    return true;
}

// Asks before touching the connection; on No, nothing is disconnected here. On Yes the old
// connection is dropped and the operator goes through the dialog, not the connection file, which
// this method neither reads nor writes. True only after a reconnect.
bool ActionWrapper::InstrumentLost(const QString& reason) {
    const auto answer = ShowMessage(
        QStringLiteral(
            "The connection to the instrument was lost:\n%1\n\nMeasuring has stopped; nothing measured so "
            "far is lost.\nReconnect to the instrument now?")
            .arg(reason.isEmpty() ? QStringLiteral("no reason given") : reason),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    if (answer != QMessageBox::Yes) {
        AddLogEntry(QStringLiteral("Not reconnected to the instrument."));
        return false;
    }
    radar->Disconnect();
    radar->SetTimeLimits(instrumentLimits.aimSeconds, instrumentLimits.measureSeconds);
    if (!radar->ConnectWithDialog()) {
        ShowMessage(QStringLiteral("The instrument could not be reconnected: %1").arg(radar->LastError()),
                    QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    SetUpConnectedRadar();
    QString address;
    int port = 0;
    radar->GetRadarConnectionInfo(address, port);
    AddLogEntry(QStringLiteral("**** Reconnected to Scanner at IP: %1  Port: %2").arg(address).arg(port));
    return true;
}

// Shared by the first connection and the reconnect, so that both leave the instrument with the
// same focus limits and red laser setting.
void ActionWrapper::SetUpConnectedRadar() {
    radar->SetFocusLimits(0.0, 600.0);
    radar->SetRedLaserIntensity(100);
}
