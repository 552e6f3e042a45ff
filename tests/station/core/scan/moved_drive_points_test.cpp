// A drive file revised after the IML scan: which read-back points it now puts elsewhere.
#include "ScanTestData.h"

#include "scan/MovedDrivePoints.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Keeps the names in their reported order, so a case can state its expectation without the
// distances.
QStringList Names(const std::vector<MovedDrivePoint>& moved) {
    QStringList names;
    for (const MovedDrivePoint& p : moved)
        names << p.name;
    return names;
}

TEST(MovedDrivePoints, AreThoseWhoseToolPointOrNormalLineMovedBeyondTheFilesRounding) {
    // The cases enclose the limit: a shift of 4e-7 is ignored, one of 0.0011 is reported. Turning
    // the normal leaves the tool point where it was but moves the place 0.25 along it by about
    // 0.0025, which is enough.
    const struct {
        const char* what;
        std::function<void(ScanPoint& row)> revise; // applied to the drive file's B1
        QStringList moved;
    } cases[] = {
        {"unchanged", [](ScanPoint&) {}, {}},
        {"the six decimals' rounding", [](ScanPoint& r) { r.nominal.x += 4e-7; }, {}},
        {"both places moved 0.05 in", [](ScanPoint& r) { r.nominal.x += 0.05; }, {"b1"}},
        {"moved just beyond the limit", [](ScanPoint& r) { r.nominal.y += 0.0011; }, {"b1"}},
        {"the normal turned about the tool point (IML place 0.25 * 0.01 away)",
         [](ScanPoint& r) {
             r.direction = Vector(0.01, 0, 1);
             r.direction.Normalize();
         },
         {"b1"}},
        {"only the thickness column changed: the same line, measured at the same place",
         [](ScanPoint& r) { r.nominalThickness = 0.3; },
         {}},
        {"renamed: not this point's row any more", [](ScanPoint& r) { r.name = "B9"; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanPointList observed, drive;
        observed.Add(FlatPoint("A1", 0, 0));
        observed.Add(FlatPoint("b1", 5, 0)); // names compare as the pairing compares them
        drive.Add(FlatPoint("A1", 0, 0));
        drive.Add(FlatPoint(" B1", 5, 0));
        // Only the second row is revised. A1 stays the same in both lists and must not appear in
        // any result.
        c.revise(*drive.GetAt(1));
        // The reported name is the observed point's "b1", not the drive file's " B1".
        EXPECT_EQ(Names(PointsMovedInDriveFile(observed, drive)), c.moved);
    }
}

TEST(MovedDrivePoints, TheTextNamesTheFirstOnesWithTheirMoveAndCountsTheRest) {
    const std::vector<MovedDrivePoint> moved{{"A1", 0.05}, {"B2", 0.00123}, {"C3", 1}};
    EXPECT_EQ(MovedDrivePointsText(moved, 10), "A1 (0.0500 in), B2 (0.0012 in), C3 (1.0000 in)");
    // The names are taken in the order given and not by size: C3 moved farthest, yet it is the one
    // left to the count.
    EXPECT_EQ(MovedDrivePointsText(moved, 2), "A1 (0.0500 in), B2 (0.0012 in), and 1 more");
}

} // namespace
