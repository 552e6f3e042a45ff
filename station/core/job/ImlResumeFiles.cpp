/*
 * Picks the files a job with a finished IML phase continues from and restores what the observation
 * file does not keep. FindImlResumeFiles orders the matching files newest first and chooses an
 * observation file, then a tooling ball file that fits it in time. TakeDriveFileValues then
 * completes the points read back, in place, and OverrideNominalsFromLocate tells whether the
 * locate behind them was overridden.
 */
#include "job/ImlResumeFiles.h"

#include "points/LocPointList.h"
#include "points/ScanPairing.h"
#include "points/ScanPointList.h"
#include "zel/ZelText.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {

struct Candidate {
    QString path;
    QDate date;
    QDateTime modified;
};

// Newest first: a dated name before an undated one, a later date first, then the later file time.
bool Newer(const Candidate& a, const Candidate& b) {
    if (a.date.isValid() != b.date.isValid())
        return a.date.isValid();
    // Two undated names hold equal null dates, so they pass this test and are ordered by file
    // time.
    if (a.date != b.date)
        return a.date > b.date;
    return a.modified > b.modified;
}

// The text before the '*' is the fixed part of the name; JobFileDate needs it to find where the
// date begins.
std::vector<Candidate> Candidates(const QString& folder, const QString& pattern) {
    const QString prefix = pattern.left(pattern.indexOf(QLatin1Char('*')));
    std::vector<Candidate> found;
    for (const QString& name : GetFilesInDirectory(folder + pattern)) {
        const QString path = folder + name;
        found.push_back({path, JobFileDate(name, prefix), QFileInfo(path).lastModified()});
    }
    std::sort(found.begin(), found.end(), Newer);
    return found;
}

} // namespace

QDate JobFileDate(const QString& fileName, const QString& prefix) {
    if (!fileName.startsWith(prefix, Qt::CaseInsensitive) ||
        !fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return {};
    // The 4 is the length of ".csv". With the prefix "X_", "X_03-14-25.csv" has 14 characters, so
    // 14 - 2 - 4 = 8 are taken: "03-14-25". Qt reads that as 1925, which becomes 2025 below.
    const QString text = fileName.mid(prefix.size(), fileName.size() - prefix.size() - 4);
    const QDate date = QDate::fromString(text, QStringLiteral("MM-dd-yy"));
    return date.isValid() ? date.addYears(100) : QDate(); // two-digit years are this century's
}

ImlResumeFiles FindImlResumeFiles(const JobPaths& paths) {
    ImlResumeFiles files;
    const QString folder = paths.jobRecordFolder();
    const QString ballName = paths.toolingBallMeasurementName(JobPhase::Iml, JobPaths::kAnyDate);
    const QString observationName = paths.scanObservationName(true, JobPaths::kAnyDate);
    // Filled in before any early return, so a caller can name what was searched even when nothing
    // was found.
    files.ballPattern = folder + ballName;
    files.observationPattern = folder + observationName;
    if (folder.isEmpty())
        return files;

    const std::vector<Candidate> balls = Candidates(folder, ballName);
    const std::vector<Candidate> observations = Candidates(folder, observationName);
    files.anyBallFile = !balls.empty();
    files.anyObservationFile = !observations.empty();
    if (observations.empty())
        return files;
    const Candidate& observation = observations.front();
    files.observationFile = observation.path;
    // The list is newest first, so the first ball file not dated later wins: for an observation of
    // 05-10 and balls of 05-12, 05-09 and 05-03 it is 05-09. If all are later, ballFile stays
    // empty while anyBallFile is true.
    for (const Candidate& ball : balls) {
        // An undated name on either side cannot be placed in time; it is taken by file time alone.
        if (ball.date.isValid() && observation.date.isValid() && ball.date > observation.date)
            continue;
        files.ballFile = ball.path;
        break;
    }
    return files;
}

QStringList TakeDriveFileValues(ScanPointList& resumed, const ScanPointList& drive) {
    const ScanPairing pairing = PairScanPointsByName(resumed, drive);
    std::vector<bool> named(static_cast<size_t>(resumed.GetSize()), false);
    for (const ScanPairing::Pair& pair : pairing.pairs) {
        ScanPoint* point = resumed.GetAt(pair.iml);
        const ScanPoint* row = drive.GetAt(pair.tool);
        point->tolerance = row->tolerance;
        point->imlNominal = row->imlNominal;
        named[static_cast<size_t>(pair.iml)] = true;
    }
    QStringList lines;
    // Walks backwards so that a removal does not shift the points still to be visited and named
    // keeps matching their indices; prepend puts the log lines back in list order.
    for (int i = resumed.GetSize() - 1; i >= 0; --i) {
        if (named[static_cast<size_t>(i)])
            continue;
        lines.prepend(QStringLiteral("IML point %1 is not in the drive file.  Left out of the thickness.")
                          .arg(resumed.GetAt(i)->name));
        resumed.RemoveAt(i);
    }
    return lines;
}

bool OverrideNominalsFromLocate(const LocPointList& imlBalls, const QString& overrideNominalsPath) {
    LocPointList written;
    if (overrideNominalsPath.isEmpty() || !written.loadNominals(overrideNominalsPath))
        return false;
    // The file's numbers carry six decimals, and so do the nominal and delta they are compared with.
    constexpr double kSameCentre = 5e-6;
    int fitted = 0;
    for (int i = 0; i < imlBalls.GetSize(); ++i) {
        const LocPoint& ball = *imlBalls.GetAt(i);
        if (ball.status != LocPoint::kMeasured || ball.ignoreInFit)
            continue;
        ++fitted;
        // Nominal, delta and file value are each off by at most 0.5e-6 per axis through rounding,
        // 1.5e-6 together. Over three axes that is about 2.6e-6, below the 5e-6 allowed.
        const Vector centre = ball.nominal - ball.delta;
        bool found = false;
        for (int j = 0; j < written.GetSize() && !found; ++j)
            found = StringHelper::NameCompare(written.GetAt(j)->name, ball.name) &&
                    written.GetAt(j)->nominal.Distance(centre) <= kSameCentre;
        if (!found)
            return false;
    }
    // Equal counts rule out a file with rows beyond the fitted balls; with no fitted ball there is
    // nothing to compare, so the answer is false.
    return fitted > 0 && fitted == written.GetSize();
}
