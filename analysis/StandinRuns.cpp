/*
 * Runs the extraction or the registration picked by the plan's file name and answers through files
 * in the work folder. Run checks the command line and calls RunExtraction or RunRegistration,
 * which load the job, do the work and turn a fault into an Outcome. The Outcome's status goes into
 * the answer file and back to the caller. Registration does its reading and fitting before it
 * writes, and writes the revalued balls ahead of the results file.
 */
#include "StandinRuns.h"

#include "AnalysisJob.h"
#include "PointFiles.h"
#include "RigidRegistration.h"
#include "ZelNumbers.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace Standin {
namespace {

// Uses the exact number text, so nominals lose nothing on their way through the file.
QStringList PointRow(const QString& name, const Vector& position) {
    return {name, NumberText(position.x), NumberText(position.y), NumberText(position.z)};
}

// Six places after rounding: 0.12345678 gives 0.123457.
QString SixDecimals(double value) {
    return QString::number(AdjustDoubleForRounding(value, 6), 'f', 6);
}

QStringList FigureRow(double value, const QString& name) {
    return {SixDecimals(value), name};
}

// A row of a tool definition file, as the station's tool files have them.
QStringList BallRow(const QString& name, const Vector& position) {
    return {name, SixDecimals(position.x), SixDecimals(position.y), SixDecimals(position.z)};
}

// A relative path is taken from the work folder, and an absolute one comes back unchanged, so plan
// and job may be given either way.
QString InWorkFolder(const QString& workFolder, const QString& path) {
    return QDir(workFolder).absoluteFilePath(path);
}

Outcome WriteNominals(const QString& path, const AnalysisJob& job) {
    // Status and message take a line each, ahead of the points. The message is reused below as the
    // text of the outcome.
    QList<QStringList> rows{{QString::number(Success)}, {QStringLiteral("Nominals extracted")}};
    for (const NamedPoint& p : job.bracketPoints)
        rows.append(PointRow(p.name, p.position));
    // Surface rows have seven items and bracket rows four, which tells the two apart in the file.
    for (const SurfacePoint& p : job.surfacePoints)
        rows.append(PointRow(p.name, p.position) +
                    QStringList{NumberText(p.normal.x), NumberText(p.normal.y), NumberText(p.normal.z)});
    if (!WriteCsvRowsAtomically(path, rows))
        return {WriteFailed, QStringLiteral("Cannot write '%1'.").arg(path)};
    return {Success, rows[1][0]};
}

// The answer file of a failed run: the station reads the status and shows the message.
void WriteFailure(const QString& path, const Outcome& outcome, bool messageOnOwnLine) {
    const QString status = QString::number(outcome.status);
    // Extraction puts status and message on two lines, registration on one. A status of 4 is thus
    // a line "4" followed by the message, or the single row "4,message".
    const QList<QStringList> rows = messageOnOwnLine ? QList<QStringList>{{status}, {outcome.message}}
                                                     : QList<QStringList>{{status, outcome.message}};
    WriteCsvRowsAtomically(path, rows); // a folder that takes no file leaves only the exit code
}

Outcome ReadMeasurements(const QString& workFolder, const QString& fileName,
                         std::vector<NamedPoint>& points) {
    QString error;
    if (!ReadMeasurementFile(InWorkFolder(workFolder, fileName), points, error))
        return {BadMeasurements, error};
    // A default Outcome has the status Success, which Register tests for.
    return {};
}

// Balls without a nominal in the job are passed over. The count matters because a largest change
// of 0.0 means nothing when no ball was compared.
double LargestBallChange(const AnalysisJob& job, const std::vector<NamedPoint>& revalued, int& compared) {
    double largest = 0.0;
    compared = 0;
    for (const NamedPoint& ball : revalued) {
        const NamedPoint* nominal = FindByName(job.ballNominals, ball.name);
        if (!nominal)
            continue;
        ++compared;
        largest = std::max(largest, ball.position.Distance(nominal->position));
    }
    return largest;
}

Outcome Register(const QString& workFolder, const QString& jobPath) {
    AnalysisJob job;
    QString error;
    if (!job.Load(jobPath, error))
        return {BadJob, error};
    std::vector<NamedPoint> balls, brackets, surface;
    // Each pair carries a pointer, so the loop fills the three lists declared above. The order
    // here decides which file's fault is reported when several are bad.
    for (auto [file, points] :
         {std::pair{kBallMeasurements, &balls}, std::pair{kBracketMeasurements, &brackets},
          std::pair{kSurfaceMeasurements, &surface}}) {
        const Outcome read = ReadMeasurements(workFolder, file, *points);
        if (read.status != Success)
            return read;
    }
    // The fit itself does not use the balls, so without this test an empty file would end in a
    // tool definition with a header and no balls.
    if (balls.empty())
        return {BadMeasurements, QStringLiteral("%1 holds no tooling ball.").arg(kBallMeasurements)};
    RegistrationResult fit;
    if (!RegisterToModel(job, brackets, surface, fit, error))
        return {FitFailed, error};

    // The correction found from bracket and surface points is applied to balls measured in the
    // same frame, which puts them in the model frame.
    std::vector<NamedPoint> revalued;
    for (const NamedPoint& ball : balls)
        revalued.push_back({ball.name, fit.correction * ball.position});
    // The answer is a tool definition file in the tool files' own layout, so that the station can
    // install it as it is.
    QList<QStringList> ballRows{
        {QStringLiteral("Name"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}};
    for (const NamedPoint& ball : revalued)
        ballRows.append(BallRow(ball.name, ball.position));
    // Written before the results file, so a results file with status 0 from this run means the
    // revalued balls are already in place.
    const QString reValuedPath = InWorkFolder(workFolder, kReValuedFile);
    if (!WriteCsvRowsAtomically(reValuedPath, ballRows))
        return {WriteFailed, QStringLiteral("Cannot write '%1'.").arg(reValuedPath)};

    // Both describe the correction from measured to model frame, in inches and degrees.
    const Vector translation = fit.correction.GetTranslation();
    const Vector angles = RotationAnglesXYZ(fit.correction);
    QList<QStringList> rows{{QString::number(Success), QStringLiteral("Status")},
                            FigureRow(fit.bracketRms, QStringLiteral("T1/T2 RMS (in)")),
                            FigureRow(fit.bracketMax, QStringLiteral("T1/T2 largest residual (in)")),
                            FigureRow(fit.surfaceRms, QStringLiteral("Surface RMS (in)")),
                            FigureRow(fit.surfaceMax, QStringLiteral("Surface largest residual (in)")),
                            {QString::number(fit.surfaceCount), QStringLiteral("Surface points")},
                            FigureRow(translation.x, QStringLiteral("Translation X (in)")),
                            FigureRow(translation.y, QStringLiteral("Translation Y (in)")),
                            FigureRow(translation.z, QStringLiteral("Translation Z (in)")),
                            FigureRow(angles.x, QStringLiteral("Rotation X (deg)")),
                            FigureRow(angles.y, QStringLiteral("Rotation Y (deg)")),
                            FigureRow(angles.z, QStringLiteral("Rotation Z (deg)")),
                            {QString::number(revalued.size()), QStringLiteral("Tooling balls revalued")}};
    // The ball change is a fourteenth row, present only when the job has a nominal for at least
    // one measured ball. A reader must not count on it.
    int compared = 0;
    const double change = LargestBallChange(job, revalued, compared);
    if (compared > 0)
        rows.append(FigureRow(change, QStringLiteral("Largest tooling ball change (in)")));
    const QString resultsPath = InWorkFolder(workFolder, kResultsFile);
    if (!WriteCsvRowsAtomically(resultsPath, rows))
        return {WriteFailed, QStringLiteral("Cannot write '%1'.").arg(resultsPath)};
    return {Success, QStringLiteral("Registered %1 tooling balls.").arg(revalued.size())};
}

} // namespace

Outcome RunExtraction(const QString& workFolder, const QString& jobPath) {
    const QString nominalsPath = InWorkFolder(workFolder, kNominalsFile);
    AnalysisJob job;
    QString error;
    // The nominals are written only after the job has loaded; otherwise the outcome carries the
    // loader's error text.
    Outcome outcome = job.Load(InWorkFolder(workFolder, jobPath), error) ? WriteNominals(nominalsPath, job)
                                                                         : Outcome{BadJob, error};
    // After WriteFailed the answer would go to the very path that has just refused a file, so it
    // is not tried again.
    if (outcome.status != Success && outcome.status != WriteFailed)
        WriteFailure(nominalsPath, outcome, true);
    return outcome;
}

Outcome RunRegistration(const QString& workFolder, const QString& jobPath) {
    Outcome outcome = Register(workFolder, InWorkFolder(workFolder, jobPath));
    // WriteFailed is answered here too, because it may be the ball file that failed while the
    // results file can still be written.
    if (outcome.status != Success)
        WriteFailure(InWorkFolder(workFolder, kResultsFile), outcome, false);
    return outcome;
}

Outcome Run(const QStringList& arguments, const QString& workFolder) {
    const QString usage = QStringLiteral("Usage: tessaly-standin /MP \"<plan>\" \"<job file>\"");
    // Exactly three items: the switch in either letter case, the plan and the job. A bad command
    // line writes no answer file and shows only in the returned outcome.
    if (arguments.size() != 3 || arguments[0].compare(QLatin1String("/MP"), Qt::CaseInsensitive) != 0)
        return {BadCommandLine, usage};
    const QString planPath = InWorkFolder(workFolder, arguments[1]);
    if (!QFileInfo(planPath).isFile())
        return {BadCommandLine, QStringLiteral("The plan '%1' does not exist.").arg(planPath)};
    // The folder of the plan plays no part in the choice, just its file name.
    const QString planName = QFileInfo(planPath).fileName();
    if (planName.compare(kExtractionPlan, Qt::CaseInsensitive) == 0)
        return RunExtraction(workFolder, arguments[2]);
    if (planName.compare(kRegistrationPlan, Qt::CaseInsensitive) == 0)
        return RunRegistration(workFolder, arguments[2]);
    // One arg call with three texts replaces the marks in a single pass, so a "%2" inside the plan
    // name stays as typed.
    return {BadCommandLine, QStringLiteral("Unknown plan '%1': expected \"%2\" or \"%3\".")
                                .arg(planName, kExtractionPlan, kRegistrationPlan)};
}

} // namespace Standin
