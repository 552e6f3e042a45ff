/*
 * Public face of the radar driver: the methods check their arguments, send a named request through
 * the private Impl and turn its answer into 1 or 0. Impl::Call waits in a nested event loop, so
 * callbacks, even ones that destroy this object, can run before a method returns. Replies are read
 * into locals first, so malformed ones leave the caller's outputs as they were. Failure reasons
 * collect in impl->lastError. The last aim is kept there too, and is updated only from accepted
 * commands and well-formed readings.
 */
#include "radlink/Radar.h"

#include "RadarImpl.h"
#include "RadarJson.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {
// The records keep their pass flags as int, as the instrument sends them, so anything but 0 prints
// as TRUE.
QString Flag(int v) {
    return v ? "TRUE" : "FALSE";
}
} // namespace

// Impl is given this object because it calls the OnRadar... callbacks on it. It must therefore be
// cut loose in the destructor if it lives longer.
CRadar::CRadar() : impl(std::make_unique<Impl>(*this)) {}

// With no call in progress the unique_ptr deletes the Impl in the usual way once this body has
// ended.
CRadar::~CRadar() {
    if (impl->InUse()) {
        // A call of this object still waits further up the stack (or it is being destroyed from one
        // of its own callbacks): its inside must outlive it and goes once that frame has ended.
        Impl* orphan = impl.release();
        // The pointer is already released here, so nobody else owns the Impl. Orphan fails the
        // waiting call and closes the connection, and EndUse schedules the deletion when the last
        // active frame ends.
        orphan->Orphan();
    }
}

// ---- connection ----

int CRadar::Initialize(QWidget* owner, int hardwareClass) {
    // Checked before anything changes, so a call that is still waiting keeps the window owner and
    // hardware class it started with.
    if (!impl->BusyCheck())
        return 0;
    // The owner window is set with or without a connection. This is also a place where the
    // windows' hooks get created, and there may be none.
    if (RadarWidgetHooks* widgets = impl->Widgets())
        widgets->SetOwnerWindow(owner);
    if (!impl->connected) {
        impl->hardwareClass = hardwareClass; // the instrument checks it when the connection opens
        return 1;
    }
    // Already connected: the instrument has to accept the new class now. If it refuses, the old
    // class stays stored and is the one the next Connect sends.
    QJsonObject reply;
    if (!impl->Call("Initialize", {{"hardwareClass", hardwareClass}}, reply, false))
        return 0;
    impl->hardwareClass = hardwareClass;
    return 1;
}

// Impl::Connect does the whole sequence of socket, greeting and Initialize request. The address is
// remembered only after all of it succeeded, so a mistyped host does not replace the last good
// one.
int CRadar::Connect(const QString& host, int port) {
    Impl* d = impl.get(); // this object may be destroyed from OnRadarConnected
    if (!d->Connect(host, port))
        return 0;
    // If the callback destroyed this object, the Impl is deleted only by a later pass of the event
    // loop, so its fields can still be read through d. Going through impl here would touch a
    // destroyed member.
    RadarWidgetLink::LastHost() = d->host;
    RadarWidgetLink::LastPort() = d->port;
    return 1;
}

// Leaves host and port untouched when it fails. The error can be stored from a const method
// because constness does not reach through the unique_ptr.
int CRadar::GetRadarConnectionInfo(QString& host, int& port) const {
    if (!impl->connected) {
        impl->lastError = "not connected to the instrument";
        return 0;
    }
    host = impl->host;
    port = impl->port;
    return 1;
}

// Succeeds without a connection as well. A call still waiting further up the stack fails with the
// disconnect as its reason.
int CRadar::Disconnect() {
    impl->Disconnect();
    return 1;
}

bool CRadar::IsConnected() const {
    return impl->connected;
}

// Taken from the instrument's greeting. It survives a disconnect and is cleared when the next
// Connect opens its socket.
QString CRadar::GetSerialNumber() const {
    return impl->serial;
}

// ---- aim ----

int CRadar::SetPosition(const Vector& reading) {
    // x is the range, y the azimuth and z the elevation. The finite test comes first because every
    // comparison with NaN is false and would let it through. The azimuth has no limit here: (5,
    // 270, -90) passes, (5, 0, -90.1) does not.
    if (!reading.IsFinite() || reading.x < 0 || reading.z < -90 || reading.z > 90) {
        impl->Fail("the aim needs a range of 0 or more and an elevation of -90 to 90 degrees");
        return 0;
    }
    QJsonObject reply;
    if (!impl->Call("SetPosition", {{"reading", reading}}, reply, false))
        return 0;
    // Stored only after the instrument accepted the command, so a refused aim leaves the previous
    // one in place.
    impl->aim = reading;
    return 1;
}

int CRadar::GetPosition(Vector& reading) {
    QJsonObject reply;
    if (!impl->Call("GetPosition", {}, reply, false))
        return 0;
    Vector r;
    // Fail records the reason and yields false; the comma then makes the int result 0. The
    // caller's reading has not been touched yet.
    if (!RadarJson::ReadReading(reply.value("reading"), r))
        return impl->Fail("malformed reply to GetPosition: no reading"), 0;
    reading = r;
    impl->aim = r;
    return 1;
}

int CRadar::WaitBusy(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        impl->Fail("WaitBusy needs a time of 0 seconds or more");
        return 0;
    }
    QJsonObject reply;
    // The instrument may rightly take the whole requested time to answer, so that time is added to
    // the normal limit. With an aim limit of 10 s, WaitBusy(30) gives up after 40 s.
    return impl->Call("WaitBusy", {{"seconds", seconds}}, reply, false, seconds) ? 1 : 0;
}

int CRadar::Home() {
    QJsonObject reply;
    return impl->Call("Home", {}, reply, false) ? 1 : 0;
}

int CRadar::SetRedLaserIntensity(int value) {
    QJsonObject reply;
    return impl->Call("SetRedLaserIntensity", {{"value", value}}, reply, false) ? 1 : 0;
}

// ---- measurement ----

bool CRadar::Impl::Measure(const QString& op, RadarParams params, CRadarMeasurement& measurement) {
    // Shared by the measuring calls. The true passed to Call selects the longer measuring limit.
    QJsonObject reply;
    if (!Call(op, params, reply, true))
        return false;
    QString error;
    CRadarMeasurement m;
    if (!RadarJson::ReadMeasurement(reply.value("measurement"), m, error))
        return Fail(QString("malformed reply to %1: %2").arg(op, error));
    // Reached only with a complete record, so the caller never sees a half-filled measurement. The
    // measured reading also becomes the current aim.
    measurement = m;
    aim = m.reading;
    return true;
}

int CRadar::MeasureToolingBallHere(double radius, CRadarMeasurement& measurement) {
    return impl->Measure("MeasureToolingBallHere", {{"radius", radius}}, measurement) ? 1 : 0;
}

int CRadar::MeasureToolingBallThere(const Vector& reading, double radius, CRadarMeasurement& measurement) {
    return impl->Measure("MeasureToolingBallThere", {{"reading", reading}, {"radius", radius}}, measurement)
               ? 1
               : 0;
}

int CRadar::MeasureSVI(const Vector& point1, const Vector& point2, double boxDim, int stacking, int numPts,
                       CRadarMeasurement& measurement) {
    return impl->Measure("MeasureSVI",
                         {{"p1", point1},
                          {"p2", point2},
                          {"boxDim", boxDim},
                          {"stacking", stacking},
                          {"numPts", numPts}},
                         measurement)
               ? 1
               : 0;
}

// ---- focus and camera ----

int CRadar::AutoFocus() {
    QJsonObject reply;
    return impl->Call("AutoFocus", {}, reply, true) ? 1 : 0;
}

int CRadar::SetFocusLimits(double minDistance, double maxDistance) {
    QJsonObject reply;
    return impl->Call("SetFocusLimits", {{"min", minDistance}, {"max", maxDistance}}, reply, false) ? 1 : 0;
}

int CRadar::GetFocusLimits(double& minDistance, double& maxDistance) {
    QJsonObject reply;
    if (!impl->Call("GetFocusLimits", {}, reply, false))
        return 0;
    QString error;
    // Both numbers must be read before either output is written, otherwise a reply without max
    // would leave the caller with a new minimum and an old maximum.
    double mn = 0, mx = 0;
    if (!RadarJson::ReadNumber(reply, "min", mn, error) || !RadarJson::ReadNumber(reply, "max", mx, error))
        return impl->Fail("malformed reply to GetFocusLimits: " + error), 0;
    minDistance = mn;
    maxDistance = mx;
    return 1;
}

int CRadar::SetCameraAutoFocus(int enable) {
    // The instrument is sent a JSON boolean, so any value other than 0 switches the focus on.
    QJsonObject reply;
    return impl->Call("SetCameraAutoFocus", {{"on", enable != 0}}, reply, false) ? 1 : 0;
}

int CRadar::SetCameraFocusDistance(double distance) {
    QJsonObject reply;
    return impl->Call("SetCameraFocusDistance", {{"distance", distance}}, reply, false) ? 1 : 0;
}

// ---- operational checks ----

// Op checks read their record also from a failed reply that carries one, so the caller can show why
// the check failed.

int CRadar::OpCheckLinearization() {
    // Runs the full form with a throwaway record, so the reply is still parsed and a malformed one
    // still fails the check.
    OpCheckLinearizationResults unused;
    return OpCheckLinearization(1, unused);
}

int CRadar::OpCheckLinearization(int wantResults, OpCheckLinearizationResults& results) {
    QJsonObject reply;
    const bool ok = impl->Call("OpCheckLinearization", {}, reply, true);
    QString error;
    double linearity = 0;
    // On a failed call this read only probes for a record. Without one the method returns at once
    // and keeps the reason Call stored, instead of replacing it with a complaint about the format.
    if (!ok && !RadarJson::ReadNumber(reply, "linearity", linearity, error))
        return 0;
    if (!RadarJson::ReadNumber(reply, "linearity", linearity, error)) {
        impl->Fail("malformed reply to OpCheckLinearization: " + error);
        return 0;
    }
    if (wantResults)
        results.linearity = linearity;
    // A check that failed but sent its record returns 0 with results filled in, so the return
    // value alone does not tell whether results changed.
    return ok ? 1 : 0;
}

int CRadar::OpCheckSelfTest() {
    OpCheckSelfTestResults unused;
    return OpCheckSelfTest(1, unused);
}

int CRadar::OpCheckSelfTest(int wantResults, OpCheckSelfTestResults& results) {
    QJsonObject reply;
    const bool ok = impl->Call("OpCheckSelfTest", {}, reply, true);
    // PassedOverall serves as the sign that a failed reply carries a record. A call that timed out
    // or was never sent leaves reply empty and ends here.
    if (!ok && !reply.contains("PassedOverall"))
        return 0;
    OpCheckSelfTestResults r;
    QString error;
    // The chain stops at the first field that cannot be read, so error describes that field. The
    // fields already read are in the local r and are dropped with it.
    const bool parsed =
        RadarJson::ReadNumber(reply, "RefArmLength", r.RefArmLength, error) &&
        RadarJson::ReadNumber(reply, "RefArmQuality", r.RefArmQuality, error) &&
        RadarJson::ReadInt(reply, "MirrorMeasurementCount", r.MirrorMeasurementCount, error) &&
        RadarJson::ReadNumber(reply, "MirrorMeasurementRangeMean", r.MirrorMeasurementRangeMean, error) &&
        RadarJson::ReadNumber(reply, "MirrorMeasurementRangeStdDev", r.MirrorMeasurementRangeStdDev, error) &&
        RadarJson::ReadNumber(reply, "MirrorMeasurementQualityMean", r.MirrorMeasurementQualityMean, error) &&
        RadarJson::ReadNumber(reply, "MirrorMeasurementQualityStdDev", r.MirrorMeasurementQualityStdDev,
                              error) &&
        RadarJson::ReadInt(reply, "PassedRefArmQuality", r.PassedRefArmQuality, error) &&
        RadarJson::ReadInt(reply, "PassedMirrorOffsetDelta", r.PassedMirrorOffsetDelta, error) &&
        RadarJson::ReadInt(reply, "PassedMirrorOffsetStdDev", r.PassedMirrorOffsetStdDev, error) &&
        RadarJson::ReadInt(reply, "PassedMirrorMeanQuality", r.PassedMirrorMeanQuality, error) &&
        RadarJson::ReadInt(reply, "PassedOverall", r.PassedOverall, error);
    // This replaces the instrument's own failure reason when a failed reply carries an incomplete
    // record.
    if (!parsed) {
        impl->Fail("malformed reply to OpCheckSelfTest: " + error);
        return 0;
    }
    if (wantResults)
        results = r;
    return ok ? 1 : 0;
}

int CRadar::OpCheckFlipTest() {
    OpCheckFlipTestResults unused;
    return OpCheckFlipTest(1, unused);
}

int CRadar::OpCheckFlipTest(int wantResults, OpCheckFlipTestResults& results) {
    QJsonObject reply;
    const bool ok = impl->Call("OpCheckFlipTest", {}, reply, true);
    if (!ok && !reply.contains("difference"))
        return 0;
    OpCheckFlipTestResults r;
    QString error;
    // ReadReading reports no error text. An empty error therefore means both measurements were
    // read and only the difference is missing, which is why the message below fills in its own
    // words.
    if (!RadarJson::ReadMeasurement(reply.value("front"), r.front, error) ||
        !RadarJson::ReadMeasurement(reply.value("back"), r.back, error) ||
        !RadarJson::ReadReading(reply.value("difference"), r.difference)) {
        impl->Fail("malformed reply to OpCheckFlipTest: " +
                   (error.isEmpty() ? QString("no difference") : error));
        return 0;
    }
    // The text is optional: if it is missing the string is empty, and the check still counts. The
    // cut at 2000 characters bounds what a reply can put into the record.
    r.text = reply.value("text").toString().left(2000);
    if (wantResults) {
        results.front = r.front;
        results.back = r.back;
        results.difference = r.difference;
        results.text = r.text;
    }
    return ok ? 1 : 0;
}

int CRadar::OpCheckStareTest() {
    // This check has no record to read, so a failure shows only in the return value and in
    // LastError.
    QJsonObject reply;
    return impl->Call("OpCheckStareTest", {}, reply, true) ? 1 : 0;
}

int CRadar::OpCheckFullComp() {
    QJsonObject reply;
    return impl->Call("OpCheckFullComp", {}, reply, true) ? 1 : 0;
}

int CRadar::OpCheckLOSeparation(int region) {
    OpCheckLOSeparationResults unused;
    return OpCheckLOSeparation(region, 1, unused);
}

int CRadar::OpCheckLOSeparation(int region, int wantResults, OpCheckLOSeparationResults& results) {
    QJsonObject reply;
    const bool ok = impl->Call("OpCheckLOSeparation", {{"region", region}}, reply, true);
    // PrimaryLO plays the part here that PassedOverall plays in the self test: its presence says
    // that a failed reply is worth parsing.
    if (!ok && !reply.contains("PrimaryLO"))
        return 0;
    OpCheckLOSeparationResults r;
    QString error;
    const bool parsed =
        RadarJson::ReadInt(reply, "PrimaryLO", r.PrimaryLO, error) &&
        RadarJson::ReadInt(reply, "SecondaryLO", r.SecondaryLO, error) &&
        RadarJson::ReadInt(reply, "PrimaryLOMeasurementCount", r.PrimaryLOMeasurementCount, error) &&
        RadarJson::ReadNumber(reply, "PrimaryLOMeasurementRangeMean", r.PrimaryLOMeasurementRangeMean,
                              error) &&
        RadarJson::ReadNumber(reply, "PrimaryLOMeasurementRangeStdDev", r.PrimaryLOMeasurementRangeStdDev,
                              error) &&
        RadarJson::ReadNumber(reply, "PrimaryLOMeasurementQualityMean", r.PrimaryLOMeasurementQualityMean,
                              error) &&
        RadarJson::ReadNumber(reply, "PrimaryLOMeasurementQualityStdDev", r.PrimaryLOMeasurementQualityStdDev,
                              error) &&
        RadarJson::ReadInt(reply, "SecondaryLOMeasurementCount", r.SecondaryLOMeasurementCount, error) &&
        RadarJson::ReadNumber(reply, "SecondaryLOMeasurementRangeMean", r.SecondaryLOMeasurementRangeMean,
                              error) &&
        RadarJson::ReadNumber(reply, "SecondaryLOMeasurementRangeStdDev", r.SecondaryLOMeasurementRangeStdDev,
                              error) &&
        RadarJson::ReadNumber(reply, "SecondaryLOMeasurementQualityMean", r.SecondaryLOMeasurementQualityMean,
                              error) &&
        RadarJson::ReadNumber(reply, "SecondaryLOMeasurementQualityStdDev",
                              r.SecondaryLOMeasurementQualityStdDev, error);
    if (!parsed) {
        impl->Fail("malformed reply to OpCheckLOSeparation: " + error);
        return 0;
    }
    // Copied whole and only when every field was read, also for a failed check, whose 0 still
    // follows below.
    if (wantResults)
        results = r;
    return ok ? 1 : 0;
}

// The one request that may be made while another call waits: that call then fails at once and
// returns when the stack unwinds to it.
int CRadar::Stop() {
    return impl->Stop() ? 1 : 0;
}

QString CRadar::LastError() const {
    return impl->lastError;
}

// Tells a call that ran out of time from one that the instrument refused. Connect does not set it,
// even when no greeting arrives.
bool CRadar::LastCallUnanswered() const {
    return impl->lastCallUnanswered;
}

// Each limit is taken on its own and an unusable value leaves the old one: SetTimeLimits(0, 60)
// changes only the measuring limit. A call already waiting keeps the timer it started with.
void CRadar::SetTimeLimits(double aimSeconds, double measureSeconds) {
    if (std::isfinite(aimSeconds) && aimSeconds > 0)
        impl->aimLimit = aimSeconds;
    if (std::isfinite(measureSeconds) && measureSeconds > 0)
        impl->measureLimit = measureSeconds;
}

// ---- conversions ----

Vector CRadar::XYZInchesToTYMeas(const Vector& xyz) {
    // Needs no connection and no Impl. The result holds range, azimuth and elevation in x, y and
    // z, the order SetPosition expects.
    return XYZToRangeAzEl(xyz);
}

Vector CRadar::TYMeasToXYZInches(const Vector& r) {
    return RangeAzElToXYZ(r);
}

// ---- record texts ----

QStringList CRadar::OpCheckLinearizationResults::ToLines() const {
    // %f prints six decimals, so a linearity of 1.5 gives "linearity=1.500000 kHz".
    return {QString::asprintf("linearity=%f kHz", linearity)};
}

QStringList CRadar::OpCheckSelfTestResults::ToLines() const {
    return {QString::asprintf("RefArmLength=%f", RefArmLength),
            QString::asprintf("RefArmQuality=%f", RefArmQuality),
            QString::asprintf("MirrorMeasurementCount=%d", MirrorMeasurementCount),
            QString::asprintf("MirrorMeasurementRangeMean=%f", MirrorMeasurementRangeMean),
            QString::asprintf("MirrorMeasurementRangeStdDev=%f", MirrorMeasurementRangeStdDev),
            QString::asprintf("MirrorMeasurementQualityMean=%f", MirrorMeasurementQualityMean),
            QString::asprintf("MirrorMeasurementQualityStdDev=%f", MirrorMeasurementQualityStdDev),
            "PassedRefArmQuality=" + Flag(PassedRefArmQuality),
            "PassedMirrorOffsetDelta=" + Flag(PassedMirrorOffsetDelta),
            "PassedMirrorOffsetStdDev=" + Flag(PassedMirrorOffsetStdDev),
            "PassedMirrorMeanQuality=" + Flag(PassedMirrorMeanQuality),
            "PassedOverall=" + Flag(PassedOverall)};
}

QStringList CRadar::OpCheckFlipTestResults::ToLines() const {
    // theta is the azimuth in y and phi the elevation in z. The instrument's free text is not
    // among these lines, so a caller who wants it reads the text field.
    return {QString::asprintf("front measurement: r=%f, theta=%f, phi=%f, quality=%f", front.reading.x,
                              front.reading.y, front.reading.z, front.quality),
            QString::asprintf("back measurement: r=%f, theta=%f, phi=%f, quality=%f", back.reading.x,
                              back.reading.y, back.reading.z, back.quality),
            QString::asprintf("front/back difference: r=%f, theta=%f, phi=%f", difference.x, difference.y,
                              difference.z)};
}

QStringList CRadar::OpCheckLOSeparationResults::ToLines() const {
    return {QString::asprintf("PrimaryLO=%d", PrimaryLO),
            QString::asprintf("SecondaryLO=%d", SecondaryLO),
            QString::asprintf("PrimaryLOMeasurementCount=%d", PrimaryLOMeasurementCount),
            QString::asprintf("PrimaryLOMeasurementRangeMean=%f", PrimaryLOMeasurementRangeMean),
            QString::asprintf("PrimaryLOMeasurementRangeStdDev=%f", PrimaryLOMeasurementRangeStdDev),
            QString::asprintf("PrimaryLOMeasurementQualityMean=%f", PrimaryLOMeasurementQualityMean),
            QString::asprintf("PrimaryLOMeasurementQualityStdDev=%f", PrimaryLOMeasurementQualityStdDev),
            QString::asprintf("SecondaryLOMeasurementCount=%d", SecondaryLOMeasurementCount),
            QString::asprintf("SecondaryLOMeasurementRangeMean=%f", SecondaryLOMeasurementRangeMean),
            QString::asprintf("SecondaryLOMeasurementRangeStdDev=%f", SecondaryLOMeasurementRangeStdDev),
            QString::asprintf("SecondaryLOMeasurementQualityMean=%f", SecondaryLOMeasurementQualityMean),
            QString::asprintf("SecondaryLOMeasurementQualityStdDev=%f", SecondaryLOMeasurementQualityStdDev)};
}
