#pragma once
// The tolerance bands and positions a trend judges a template's points and groups by, from the
// revisions of the template's drive file ("PART_VGLR_R??.csv" in its template folder).
//
// A thickness report holds neither bands nor positions. A job's IML observation file holds the
// nominal of every point it measured, which tells the revision the job used: the newest revision
// whose every named point lies within ArchivedScans::kNominalMismatch of the job's. Without such a
// file, or when no revision matches (the revision was replaced in place), the job's revision is
// unknown and the newest one stands in.
//
// A group's band is that of its last point in drive-file order and its position the mean of its
// points' positions, as the thickness analysis forms groups (names without their last character,
// compared without letter case).

#include "zel/ZelGeometry.h"
#include "zel/ZelNumbers.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

struct TrendBand {
    Tolerance tolerance;
    Vector position; // tool-surface nominal, part frame
    double nominalThickness = 0.0;
};

struct TrendBands {
    QString driveFile; // file name of the revision they come from
    // Keyed by BandKey(name).
    QHash<QString, TrendBand> points;
    QHash<QString, TrendBand> groups;
    std::vector<QString> pointOrder; // names in drive-file order, for the map and the listing

    static QString BandKey(const QString& name) { return name.trimmed().toLower(); }
    const TrendBand* Point(const QString& name) const;
    const TrendBand* Group(const QString& name) const;
};

class DriveRevisions {
public:
    // Every readable revision of `part`'s drive file below `root`'s template tree; `problems` gets a
    // line for each one that cannot be read.
    static DriveRevisions Load(const QString& root, const QString& part, QStringList* problems = nullptr);

    bool IsEmpty() const { return revisions.empty(); }
    QString Newest() const;    // file name; empty when there is none
    QStringList Names() const; // oldest first

    // The revision the job used, from the newest IML observation file of the job's type in
    // `jobFolder` (the folder of its report); empty when its files do not tell.
    QString RevisionOfJob(const QString& jobFolder, const QString& part, const QString& serial,
                          bool postComp) const;
    // The bands of one revision by file name; empty bands (no driveFile) for an unknown name.
    TrendBands Bands(const QString& fileName) const;

private:
    struct Revision {
        QString name;
        int number = 0;
        TrendBands bands;
    };
    std::vector<Revision> revisions; // oldest first
};
