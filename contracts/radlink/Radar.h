#pragma once
// Laser radar driver: CRadar talks to one instrument over TCP (protocol in sim/PROTOCOL.md).
//
// Every operation returning int gives non-zero on success. Calls are synchronous for the caller:
// they wait for the instrument's reply while letting waiting window events run, each within a time
// limit (measurements and op checks get longer limits than aiming). While one call waits, any
// other call except Stop fails at once ("instrument busy with <op>"); Stop is sent at once and
// makes the waiting call fail. A lost connection fails every waiting call at once and calls
// OnRadarDisconnected. LastError() tells why the last call failed.
//
// Reading form: a Vector with x = range (inches), y = azimuth (degrees), z = elevation (degrees).
// Instrument frame (right-handed, inches): azimuth turns about +Z from +X toward +Y, elevation
// rises from the XY plane toward +Z:
//   x = r cos(el) cos(az),  y = r cos(el) sin(az),  z = r sin(el).
// Azimuth is given in (-180, 180], elevation in [-90, 90].
//
// Libraries: `radlink` is the client of the protocol and needs no widgets. The members that show
// a window (ConnectWithDialog, StatusWindowSetVisible, StartVideo, StopVideo) are defined in
// `radlink_ui`, which a program calling them links as well; the owner window given to Initialize
// is only used by them.

#include "zel/ZelGeometry.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

class CRadarMeasurement {
public:
    QDateTime time;           // local time of the measurement
    Vector reading;           // range, azimuth, elevation
    double quality = 0.0;     // 0 (no return) to 100 (perfect return)
    int temperatureValid = 0; // non-zero when `temperature` holds a reading
    double temperature = 0.0; // instrument temperature, degrees Celsius
    QString serialNumber;     // instrument serial number
};

class CRadar {
public:
    enum HardwareClass { kRV7 = 0, kRV8 = 1, kRV9 = 2 };

    struct OpCheckResultsBase {
        virtual ~OpCheckResultsBase() = default;
        // The record's text form, one line per value.
        virtual QStringList ToLines() const = 0;
    };
    struct OpCheckLinearizationResults : OpCheckResultsBase {
        double linearity = 0.0; // kHz
        QStringList ToLines() const override;
    };
    struct OpCheckSelfTestResults : OpCheckResultsBase {
        double RefArmLength = 0.0;
        double RefArmQuality = 0.0;
        int MirrorMeasurementCount = 0;
        double MirrorMeasurementRangeMean = 0.0;
        double MirrorMeasurementRangeStdDev = 0.0;
        double MirrorMeasurementQualityMean = 0.0;
        double MirrorMeasurementQualityStdDev = 0.0;
        int PassedRefArmQuality = 0;
        int PassedMirrorOffsetDelta = 0;
        int PassedMirrorOffsetStdDev = 0;
        int PassedMirrorMeanQuality = 0;
        int PassedOverall = 0;
        QStringList ToLines() const override;
    };
    struct OpCheckFlipTestResults : OpCheckResultsBase {
        CRadarMeasurement front, back;
        Vector difference; // front - back: range (inches), azimuth, elevation (degrees)
        QString text;
        QStringList ToLines() const override;
    };
    struct OpCheckLOSeparationResults : OpCheckResultsBase {
        int PrimaryLO = -1;
        int SecondaryLO = -1;
        int PrimaryLOMeasurementCount = 0;
        double PrimaryLOMeasurementRangeMean = 0.0;
        double PrimaryLOMeasurementRangeStdDev = 0.0;
        double PrimaryLOMeasurementQualityMean = 0.0;
        double PrimaryLOMeasurementQualityStdDev = 0.0;
        int SecondaryLOMeasurementCount = 0;
        double SecondaryLOMeasurementRangeMean = 0.0;
        double SecondaryLOMeasurementRangeStdDev = 0.0;
        double SecondaryLOMeasurementQualityMean = 0.0;
        double SecondaryLOMeasurementQualityStdDev = 0.0;
        QStringList ToLines() const override;
    };

    CRadar();
    virtual ~CRadar();
    CRadar(const CRadar&) = delete;
    CRadar& operator=(const CRadar&) = delete;

    // Connection.
    int Initialize(QWidget* owner, int hardwareClass);
    int Connect(const QString& host, int port);
    // Asks host and port in the driver's own dialog (through the modal runner); defaults
    // "localhost" and 8000, then the last values used. Needs radlink_ui.
    int ConnectWithDialog();
    int GetRadarConnectionInfo(QString& host, int& port) const;
    int Disconnect();
    bool IsConnected() const;
    QString GetSerialNumber() const;         // from the instrument's greeting
    int StatusWindowSetVisible(int visible); // needs radlink_ui

    // Video: frames are drawn into `pane`, which also takes F8 (auto focus), the arrow keys (jog
    // the aim) and mouse clicks (aim at the clicked spot). Both need radlink_ui.
    int StartVideo(QWidget* pane);
    int StopVideo();

    // Aim.
    int SetPosition(const Vector& reading);
    int GetPosition(Vector& reading);
    int WaitBusy(double seconds);
    int Home();
    int SetRedLaserIntensity(int value); // 0 to 100

    // Measurement.
    int MeasureToolingBallHere(double radius, CRadarMeasurement& measurement);
    int MeasureToolingBallThere(const Vector& reading, double radius, CRadarMeasurement& measurement);
    int MeasureSVI(const Vector& point1, const Vector& point2, double boxDim, int stacking, int numPts,
                   CRadarMeasurement& measurement);

    // Focus and camera.
    int AutoFocus();
    int SetFocusLimits(double minDistance, double maxDistance);
    int GetFocusLimits(double& minDistance, double& maxDistance);
    int SetCameraAutoFocus(int enable);
    int SetCameraFocusDistance(double distance);

    // Operational checks: the forms without a record only report success.
    int OpCheckLinearization();
    int OpCheckLinearization(int wantResults, OpCheckLinearizationResults& results);
    int OpCheckSelfTest();
    int OpCheckSelfTest(int wantResults, OpCheckSelfTestResults& results);
    int OpCheckFlipTest();
    int OpCheckFlipTest(int wantResults, OpCheckFlipTestResults& results);
    int OpCheckStareTest();
    int OpCheckFullComp();
    int OpCheckLOSeparation(int region);
    int OpCheckLOSeparation(int region, int wantResults, OpCheckLOSeparationResults& results);

    // Ends the running operation, which then fails. Allowed while another call waits.
    int Stop();

    QString LastError() const;
    // The last call failed because the instrument did not answer within its time limit.
    bool LastCallUnanswered() const;
    // Time limits in seconds for aiming calls and for measuring calls (defaults 10 and 120).
    void SetTimeLimits(double aimSeconds, double measureSeconds);

    static Vector XYZInchesToTYMeas(const Vector& xyz);
    static Vector TYMeasToXYZInches(const Vector& reading);

protected:
    // Called on the user-interface thread.
    virtual void OnRadarConnected() {}
    virtual void OnRadarDisconnected() {}
    // A call was sent and waits for its reply (`op`, its time limit in seconds), or that wait ended
    // (`op` empty): a program can say what it waits for while the instrument is slow to answer.
    virtual void OnRadarWaiting(const QString& op, double limitSeconds) {
        (void)op;
        (void)limitSeconds;
    }
    virtual void OnRadarBusy() {}
    virtual void OnRadarAvailable() {}
    virtual void OnRadarPosition(const Vector& reading) { (void)reading; }
    virtual void OnRadarSNR(double value) { (void)value; }
    virtual void OnRadarFocusLimits(double minDistance, double maxDistance) {
        (void)minDistance;
        (void)maxDistance;
    }

private:
    class Impl;
    friend class Impl;
    friend class RadarWidgetLink; // how radlink_ui reaches the client
    std::unique_ptr<Impl> impl;
};
