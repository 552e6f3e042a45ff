// The drive file: the scan points of a part template, and the sub-group check over them. A file of
// plain ASCII is read from its bytes, any other as text: the same rows behind a byte-order mark
// (read as text) must give the same points and the same problems. Within limits lowered below the
// input a file is refused with its reason and changes nothing.
#include "FuzzSupport.h"
#include "points/ScanPointList.h"

#include <cmath>
#include <cstring>

namespace {

bool SameNumber(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameVector(const Vector& a, const Vector& b) {
    return SameNumber(a.x, b.x) && SameNumber(a.y, b.y) && SameNumber(a.z, b.z);
}

bool SamePoints(const ScanPointList& a, const ScanPointList& b) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        const ScanPoint& p = *a.GetAt(i);
        const ScanPoint& q = *b.GetAt(i);
        if (p.name != q.name || !SameVector(p.nominal, q.nominal) ||
            !SameVector(p.imlNominal, q.imlNominal) || !SameVector(p.direction, q.direction) ||
            !SameNumber(p.nominalThickness, q.nominalThickness) ||
            !SameNumber(p.tolerance.GetLower(), q.tolerance.GetLower()) ||
            !SameNumber(p.tolerance.GetUpper(), q.tolerance.GetUpper()))
            return false;
    }
    return true;
}

bool SameProblems(const std::vector<RowProblem>& a, const std::vector<RowProblem>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].line != b[i].line || a[i].reason != b[i].reason)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzInputFile(data, size, QStringLiteral("drive.csv"));
    ScanPointList points;
    ScanPointList::ReadCounts counts;
    std::vector<RowProblem> problems;
    FuzzRequire(points.loadDriveFile(path, &counts, &problems), "a readable file within the limits loads");
    FuzzRequire(counts.kept == points.GetSize(), "every kept row is a point");

    bool ascii = true;
    for (size_t i = 0; i < size && ascii; ++i)
        ascii = data[i] < 0x80;
    if (ascii) {
        QByteArray marked("\xEF\xBB\xBF");
        marked.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        const QString markedPath = FuzzInputFile(reinterpret_cast<const uint8_t*>(marked.constData()),
                                                 size_t(marked.size()), QStringLiteral("drive-marked.csv"));
        ScanPointList asText;
        std::vector<RowProblem> textProblems;
        FuzzRequire(asText.loadDriveFile(markedPath, nullptr, &textProblems), "the marked file loads");
        FuzzRequire(SamePoints(points, asText), "the bytes and the text give the same points");
        FuzzRequire(SameProblems(problems, textProblems), "the bytes and the text give the same problems");
    }

    const int before = points.GetSize();
    DriveFileLimits low;
    low.rows = 2;
    low.megabytes = 0.00002; // 20 bytes
    if (!points.loadDriveFile(path, nullptr, nullptr, {low, nullptr})) {
        FuzzRequire(!points.ReadProblem().isEmpty(), "a refused file says why");
        FuzzRequire(points.GetSize() == before, "a refused file changes nothing");
    }
    QStringList messages;
    points.checkSubGroups(messages);
    return 0;
}
