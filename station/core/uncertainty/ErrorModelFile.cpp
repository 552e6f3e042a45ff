/*
 * One table ties each ini key to an ErrorModel member, and it drives both the writing of a file of
 * defaults and the reading of one. LoadErrorModel creates a missing file and then reads it, while
 * ReadErrorModel reports a missing file and stops. Reading starts from the model's defaults and
 * replaces a member only when its key gave a value, so callers get a complete model and find the
 * failures in `problems`.
 */
#include "uncertainty/ErrorModelFile.h"

#include "settings/IniFile.h"
#include "settings/IniNumber.h"
#include "zel/ZelText.h"

#include <QFileInfo>

namespace {

// Every key reads and writes one member; the table keeps name, range and member together.
enum class Member { Range, Spot, Reference, Shots, Cap, Film };
struct Entry {
    IniNumberKey key;
    const char* note; // the line above the key in a new file
    Member member;
};

// Keys of one section must stay adjacent, because WriteDefaults starts a new header whenever the
// section differs from the entry before. The cap stays clear of 0 and 90 degrees, where
// BallCentreSigma would divide by 1 - cos or by cos equal to zero.
const Entry kEntries[] = {
    {{"surface/rangeSigma", 1e-7, 0.1}, "shot error, inches, head-on at the reference range", Member::Range},
    {{"surface/spotSigma", 0.0, 0.1},
     "spot error shared by stacked shots, inches, head-on at the reference range",
     Member::Spot},
    {{"surface/referenceRange", 1.0, 10000.0}, "inches", Member::Reference},
    {{"balls/ballShots", 1.0, 1e7, true}, "single shots over a ball's cap for one centre", Member::Shots},
    {{"balls/ballCapDeg", 1.0, 89.0},
     "half-angle of the cap scanned, degrees, seen from the ball's centre",
     Member::Cap},
    {{"film/filmSigma", 0.0, 0.1},
     "how far the release film may differ from Film Thickness, inches",
     Member::Film},
};

double Get(const ErrorModel& m, Member member) {
    switch (member) {
    case Member::Range:
        return m.rangeSigma;
    case Member::Spot:
        return m.spotSigma;
    case Member::Reference:
        return m.referenceRange;
    case Member::Shots:
        return m.ballShots;
    case Member::Cap:
        return m.ballCapDeg;
    case Member::Film:
        return m.filmSigma;
    }
    // A new Member needs a case here and in Set; without them its default would be written as 0
    // and its value dropped on reading.
    return 0.0;
}

void Set(ErrorModel& m, Member member, double v) {
    switch (member) {
    case Member::Range:
        m.rangeSigma = v;
        break;
    case Member::Spot:
        m.spotSigma = v;
        break;
    case Member::Reference:
        m.referenceRange = v;
        break;
    case Member::Shots:
        // The cast drops a fraction; the key's upper limit of 1e7 fits an int.
        m.ballShots = static_cast<int>(v);
        break;
    case Member::Cap:
        m.ballCapDeg = v;
        break;
    case Member::Film:
        m.filmSigma = v;
        break;
    }
}

bool WriteDefaults(const QString& path) {
    const ErrorModel defaults;
    TextFileContainer file;
    file.AddLine(QStringLiteral("; The instrument's error model and the release film's uncertainty, each one "
                                "standard deviation."));
    file.AddLine(
        QStringLiteral("; The uncertainty of every thickness is computed from these; docs/uncertainty.md."));
    QString section;
    for (const Entry& e : kEntries) {
        const QString name = QString::fromLatin1(e.key.name);
        // "surface/rangeSigma" splits into the header [surface] and the line rangeSigma=0.0012.
        if (name.section('/', 0, 0) != section) {
            section = name.section('/', 0, 0);
            file.AddLine(QStringLiteral("[%1]").arg(section));
        }
        file.AddLine(QStringLiteral("; %1").arg(QString::fromLatin1(e.note)));
        file.AddLine(
            QStringLiteral("%1=%2").arg(name.section('/', 1), QString::number(Get(defaults, e.member))));
    }
    return file.SaveToFile(path);
}

void ReadKeys(const QString& path, ErrorModelSettings& result) {
    const IniFile file(path);
    // A refused file gives this one problem instead of one per key, and the whole model keeps its
    // defaults.
    if (!file.Refusal().isEmpty()) {
        result.problems << file.Refusal();
        return;
    }
    for (const Entry& e : kEntries)
        if (const auto value =
                ReadIniNumber(file.Settings(), e.key, Get(result.model, e.member), result.problems))
            Set(result.model, e.member, *value);
}

} // namespace

QString ErrorModelFileName() {
    return QStringLiteral("QUELT Error Model.ini");
}

ErrorModelSettings LoadErrorModel(const QString& path) {
    ErrorModelSettings result;
    // An existing file is not rewritten, so an administrator's edits stay. A new file is read back
    // through the same checks as an edited one.
    if (!QFileInfo::exists(path) && !WriteDefaults(path))
        result.problems
            << QStringLiteral("The error model could not be written with its defaults: %1").arg(path);
    ReadKeys(path, result);
    return result;
}

ErrorModelSettings ReadErrorModel(const QString& path) {
    ErrorModelSettings result;
    // isFile also turns away a folder of that name.
    if (!QFileInfo(path).isFile()) {
        result.problems << QStringLiteral("There is no error model file %1.").arg(path);
        return result;
    }
    ReadKeys(path, result);
    return result;
}
