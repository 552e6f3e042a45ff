#include "uncertainty/ErrorModelFile.h"

#include "zel/ZelText.h"

#include <QFileInfo>
#include <QSettings>
#include <cmath>

namespace {

struct Key {
    const char* name;
    const char* note; // the line above the key in a new file
    double minimum, maximum;
    bool whole; // a count
};

// Every key reads and writes one member; the table keeps name, range and member together.
enum class Member { Range, Spot, Reference, Shots, Cap, Film };
struct Entry {
    Key key;
    Member member;
};

const Entry kEntries[] = {
    {{"surface/rangeSigma", "shot error, inches, head-on at the reference range", 1e-7, 0.1, false},
     Member::Range},
    {{"surface/spotSigma", "spot error shared by stacked shots, inches, head-on at the reference range", 0.0,
      0.1, false},
     Member::Spot},
    {{"surface/referenceRange", "inches", 1.0, 10000.0, false}, Member::Reference},
    {{"balls/ballShots", "single shots over a ball's cap for one centre", 1.0, 1e7, true}, Member::Shots},
    {{"balls/ballCapDeg", "half-angle of the cap scanned, degrees, seen from the ball's centre", 1.0, 89.0,
      false},
     Member::Cap},
    {{"film/filmSigma", "how far the release film may differ from Film Thickness, inches", 0.0, 0.1, false},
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
        if (name.section('/', 0, 0) != section) {
            section = name.section('/', 0, 0);
            file.AddLine(QStringLiteral("[%1]").arg(section));
        }
        file.AddLine(QStringLiteral("; %1").arg(QString::fromLatin1(e.key.note)));
        file.AddLine(
            QStringLiteral("%1=%2").arg(name.section('/', 1), QString::number(Get(defaults, e.member))));
    }
    return file.SaveToFile(path);
}

void ReadKeys(const QString& path, ErrorModelSettings& result) {
    const QSettings file(path, QSettings::IniFormat);
    for (const Entry& e : kEntries) {
        if (!file.contains(e.key.name))
            continue;
        const QString text = file.value(e.key.name).toString();
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        const bool fits = ok && std::isfinite(value) && value >= e.key.minimum && value <= e.key.maximum &&
                          (!e.key.whole || value == std::floor(value));
        if (!fits) {
            result.problems << QStringLiteral("%1: \"%2\" is not %3 from %4 to %5; %6 is used.")
                                   .arg(QString::fromLatin1(e.key.name), text,
                                        e.key.whole ? QStringLiteral("a whole number")
                                                    : QStringLiteral("a number"))
                                   .arg(e.key.minimum)
                                   .arg(e.key.maximum)
                                   .arg(Get(result.model, e.member));
            continue;
        }
        Set(result.model, e.member, value);
    }
}

} // namespace

QString ErrorModelFileName() {
    return QStringLiteral("QUELT Error Model.ini");
}

ErrorModelSettings LoadErrorModel(const QString& path) {
    ErrorModelSettings result;
    if (!QFileInfo::exists(path) && !WriteDefaults(path))
        result.problems
            << QStringLiteral("The error model could not be written with its defaults: %1").arg(path);
    ReadKeys(path, result);
    return result;
}

ErrorModelSettings ReadErrorModel(const QString& path) {
    ErrorModelSettings result;
    if (!QFileInfo(path).isFile()) {
        result.problems << QStringLiteral("There is no error model file %1.").arg(path);
        return result;
    }
    ReadKeys(path, result);
    return result;
}
