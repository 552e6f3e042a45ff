#pragma once
// The virtual instrument: state (aim, focus, camera, faults) and the outcome of every operation.
// It knows nothing of sockets; SimServer times the outcomes and delivers them.

#include "SimErrorModel.h"
#include "SimFaultBook.h"
#include "SimScene.h"
#include "SimWorld.h"

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>

struct SimOutcome {
    bool ok = true;
    QString reason;     // why it failed
    QJsonObject fields; // reply fields besides id and ok
    bool timed = false; // the instrument is busy for `seconds` (instrument time, before the time scale)
    double seconds = 0;
    bool realTime = false;    // `seconds` are wall-clock seconds whatever the time scale (slow fault)
    bool stall = false;       // never answered until Stop or disconnect
    bool drop = false;        // the connection is dropped instead of answering
    bool measurement = false; // counts toward drift and moved-ball faults when delivered
    QString ball;             // name of the ball measured, empty for the surface
    SimFaultUses faultUses;   // faults whose effect this outcome carries, spent when it is delivered
    std::function<void()> onDelivered; // state change made when the reply goes out (aim moves, ...)

    static SimOutcome Fail(const QString& why) {
        SimOutcome o;
        o.ok = false;
        o.reason = why;
        return o;
    }
};

class SimInstrument {
public:
    explicit SimInstrument(const SimScene& scene);

    // Runs one operation of the protocol (instrument and "sim." control operations).
    SimOutcome Execute(const QString& op, const QJsonObject& params);
    // Called when an outcome's reply has been sent; a stopped operation's outcome never is.
    void Delivered(SimOutcome& outcome);
    static bool IsKnownOperation(const QString& op);

    // How many requests of `op` this instrument has been given (for tests that check what a
    // client asked for, a Stop that must end measuring among them).
    int OperationCount(const QString& op) const { return operationCounts.value(op); }

    const SimScene& Scene() const { return scene; }
    const SimErrorModel& ErrorModel() const { return errors; }
    double TimeScale() const { return scene.timeScale; }
    void SetTimeScale(double scale) { scene.timeScale = scale; }
    Vector Aim() const { return aim; }
    double FocusMin() const { return focusMin; }
    double FocusMax() const { return focusMax; }
    // Signal to noise of what the beam is on now, dB (0 when nothing is in range).
    double Snr() const;
    // What the camera beside the beam sees: balls, surface edges and the crosshair.
    QImage RenderFrame(int width, int height) const;
    static constexpr double kCameraFovDeg = 4.0;
    // Spots of one surface measurement traced one by one; more stand for all of them.
    static constexpr int kMaxTracedSpots = 64;

private:
    using Handler = SimOutcome (SimInstrument::*)(const QJsonObject&);
    static const std::map<QString, Handler>& Handlers();

    SimOutcome Initialize(const QJsonObject& p);
    SimOutcome SetPosition(const QJsonObject& p);
    SimOutcome GetPosition(const QJsonObject& p);
    SimOutcome WaitBusy(const QJsonObject& p);
    SimOutcome Home(const QJsonObject& p);
    SimOutcome SetRedLaserIntensity(const QJsonObject& p);
    SimOutcome MeasureToolingBallHere(const QJsonObject& p);
    SimOutcome MeasureToolingBallThere(const QJsonObject& p);
    SimOutcome MeasureSVI(const QJsonObject& p);
    SimOutcome AutoFocus(const QJsonObject& p);
    SimOutcome SetFocusLimits(const QJsonObject& p);
    SimOutcome GetFocusLimits(const QJsonObject& p);
    SimOutcome SetCameraAutoFocus(const QJsonObject& p);
    SimOutcome SetCameraFocusDistance(const QJsonObject& p);
    SimOutcome OpCheckLinearization(const QJsonObject& p);
    SimOutcome OpCheckSelfTest(const QJsonObject& p);
    SimOutcome OpCheckFlipTest(const QJsonObject& p);
    SimOutcome OpCheckStareTest(const QJsonObject& p);
    SimOutcome OpCheckFullComp(const QJsonObject& p);
    SimOutcome OpCheckLOSeparation(const QJsonObject& p);
    SimOutcome SimSetPartPresent(const QJsonObject& p);
    SimOutcome SimInjectFault(const QJsonObject& p);
    SimOutcome SimClearFaults(const QJsonObject& p);
    SimOutcome SimMoveInstrument(const QJsonObject& p);
    SimOutcome SimTruth(const QJsonObject& p);
    SimOutcome SimSetTimeScale(const QJsonObject& p);
    SimOutcome SimGetScene(const QJsonObject& p);

    // Measuring helpers.
    SimOutcome MeasureBall(int ball, double radius, const QString& op);
    struct Patch {
        Vector point;         // on the line, tool frame
        double incidence = 0; // degrees
        double returned = 0;  // fraction of the spots that returned
    };
    // The SVI patch around `crossing` and its point on the line through `a` along `u` (tool frame);
    // false with the reason when the instrument gets no usable patch.
    bool MeasurePatch(const Vector& a, const Vector& u, const Vector& crossing, double box, int stacking,
                      int numPts, Patch& patch, QString& reason);
    // A bias fault that applies to this reading moves it along the beam; its use goes with `o`.
    void ApplyBias(Vector& reading, const QString& ball, const Vector& toolPoint, SimOutcome& o);
    QJsonObject MeasurementJson(const Vector& reading, double quality);
    Vector BeamOrigin() const { return scene.instrumentToTool.GetTranslation(); }
    Vector BeamDirection(const Vector& reading) const; // tool frame, unit
    Vector ToInstrument(const Vector& toolPoint) const { return (!scene.instrumentToTool) * toolPoint; }
    double Gauss(double sigma) { return errors.Gauss(sigma); }
    double SlewSeconds(const Vector& from, const Vector& to) const;
    SimOutcome OpCheckOutcome(const QString& op, double seconds, QJsonObject goodFields,
                              QJsonObject badFields);
    // Drift and moved balls change the world when their count runs out, or at once with "after" 0.
    void AddFault(const SimFault& fault);
    void Apply(const SimFault& due);
    QJsonObject TruthAlong(const Vector& point, const Vector& normal) const;

    SimScene scene;
    SimWorld world;
    SimErrorModel errors;
    SimFaultBook faults;
    Vector aim{100.0, 0.0, 0.0};
    double focusMin = 0.0, focusMax = 2000.0;
    int laserIntensity = 100;
    bool cameraAutoFocus = true;
    double cameraFocusDistance = 0.0;
    int hardwareClass = 2;
    QHash<QString, int> operationCounts;
};
