#include "GridPairs.h"
#include "ResultsTestData.h"
#include "ThicknessMap.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

struct ColourCase {
    double excess;
    double position; // on the scale of the band -0.010 .. 0.020
};

TEST(ThicknessMap, ColourFollowsTheExcessAndStopsAtTheToleranceLimits) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"A11", 0.0}});
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    const ThicknessMap map(a);
    // Each side is scaled by its own limit: 0.010 / 0.020 = 0.5 upwards, but -0.005 / 0.010 = -0.5
    // downwards. Past a limit the position stays at 1 or -1, so 0.021 and 0.200 get the same
    // colour.
    const ColourCase cases[] = {{0.0, 0.0},   {0.010, 0.5},   {0.020, 1.0},   {0.021, 1.0},
                                {0.200, 1.0}, {-0.005, -0.5}, {-0.010, -1.0}, {-0.011, -1.0}};
    for (const ColourCase& c : cases) {
        // Works on a copy, so the analysis the map was built from stays as computed while the
        // excess is varied.
        ThicknessItem item = *a.items.GetAt(0);
        item.excessRounded = c.excess;
        EXPECT_EQ(map.PointColor(item), ThicknessMap::ScaleColor(c.position)) << c.excess;
    }
    // The two ends and the middle differ, and the ends are the thin and thick colours.
    const QColor thin = ThicknessMap::ScaleColor(-1), nominal = ThicknessMap::ScaleColor(0),
                 thick = ThicknessMap::ScaleColor(1);
    EXPECT_GT(thin.blue(), thin.red());
    EXPECT_GT(thick.red(), thick.blue());
    EXPECT_TRUE(nominal.red() > 240 && nominal.green() > 240 && nominal.blue() > 240);
    // A position beyond the scale takes the end colour.
    EXPECT_EQ(ThicknessMap::ScaleColor(7), thick);
}

TEST(ThicknessMap, AnUnmeasuredPointHasNoFill) {
    ScanPointList iml, tool;
    // Each pair has only one of its two flags set, one the first and one the second. A thickness
    // needs both scans, so either gap makes the point unmeasured.
    AddPairs(iml, tool, {{"A11", 0.0, true, false}, {"A12", 0.0, false, true}});
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    const ThicknessMap map(a);
    EXPECT_FALSE(map.PointColor(*a.items.GetAt(0)).isValid());
    EXPECT_FALSE(map.PointColor(*a.items.GetAt(1)).isValid());
    EXPECT_EQ(map.CountsText(), "0 in tolerance, 0 thick, 0 thin, 2 unmeasured");
}

TEST(ThicknessMap, ALimitThatIsOffScalesByTheLargestExcess) {
    Tolerance open; // both limits off, as for IML points read back from an observation file
    // With no limits the third argument is the full scale: 0.004 / 0.008 = 0.5, and -0.016 / 0.008
    // = -2 is held at -1.
    EXPECT_EQ(ThicknessMap::ScalePosition(0.004, open, 0.008), 0.5);
    EXPECT_EQ(ThicknessMap::ScalePosition(-0.016, open, 0.008), -1.0);
    Tolerance upperOnly;
    upperOnly.SetUpper(0.02);
    // The two sides are chosen separately: 0.01 / 0.02 uses the upper limit that is set, while
    // -0.002 / 0.008 falls back to the largest excess.
    EXPECT_EQ(ThicknessMap::ScalePosition(0.01, upperOnly, 0.008), 0.5);
    EXPECT_EQ(ThicknessMap::ScalePosition(-0.002, upperOnly, 0.008), -0.25);
}

TEST(ThicknessMap, PointsKeepTheirPlaceOnATiltedPartAndAClickFindsThem) {
    // A 4 x 3 grid, 2 in apart, on a plane tilted 30 degrees about X: seen square-on, the
    // distances between points are those on the part.
    ScanPointList iml, tool;
    // A row step of (0, 2c, 2s) has length 2, and the direction (0, -s, c) is at right angles to
    // it, so the grid is flat and square to its normals.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            const QString name = QString("P%1%2").arg(j).arg(i);
            for (ScanPointList* list : {&iml, &tool}) {
                ScanPoint* p = FlatPoint(name);
                p->nominal = Vector(2.0 * i, 2.0 * j * c, 2.0 * j * s);
                p->direction = Vector(0, -s, c);
                list->Add(p);
            }
        }
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    const ThicknessMap map(a);
    const auto& plane = map.PlanePoints();
    ASSERT_EQ(plane.size(), 12u);
    for (size_t i = 0; i < plane.size(); ++i)
        for (size_t k = 0; k < plane.size(); ++k) {
            // Plane points and analysis items are compared by the same index, so this also holds
            // the two lists to one order.
            const Vector d = a.items.GetAt(int(i))->nominal - a.items.GetAt(int(k))->nominal;
            EXPECT_NEAR(std::hypot(plane[i].x() - plane[k].x(), plane[i].y() - plane[k].y()), d.Length(),
                        1e-9);
        }
    // +X runs to the right, the plane's second direction upwards.
    EXPECT_GT(plane[1].x(), plane[0].x());
    // With four points to a row, index 4 is the first point of the second row.
    EXPECT_GT(plane[4].y(), plane[0].y());

    const QRectF area(0, 0, 340, 375);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(map.ItemAt(area, map.ItemPosition(area, i) + QPointF(1, -1)), i);
    // No mark lies near this corner, and -1 says that no item was hit.
    EXPECT_EQ(map.ItemAt(area, QPointF(2, 2)), -1);
}

TEST(ThicknessMap, PaintsEveryMarkInItsColourInsideTheArea) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"A11", 0.030}, {"A12", 0.0}, {"A13", -0.020}, {"B11", 0.0, true, false}});
    // Three points go in the first row and the fourth, B11, starts the second at (0, 5), so no two
    // marks share a place.
    for (int i = 0; i < 4; ++i)
        for (ScanPointList* list : {&iml, &tool})
            list->GetAt(i)->nominal = Vector(i % 3 * 5.0, i / 3 * 5.0, 0);
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    const ThicknessMap map(a);
    QImage image(340, 375, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRectF area(10, 10, 320, 355);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        map.Paint(painter, area, {1});
    }
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black)) << "nothing outside the area";
    for (int i = 0; i < 3; ++i) {
        const QPoint at = map.ItemPosition(area, i).toPoint();
        EXPECT_EQ(image.pixelColor(at), map.PointColor(*a.items.GetAt(i))) << i;
    }
    // The unmeasured point has no valid fill colour, so its centre shows the white ground of the
    // map and not the black the image was filled with.
    EXPECT_EQ(image.pixelColor(map.ItemPosition(area, 3).toPoint()), QColor(Qt::white)) << "hollow";
    // 0.030 is above the 0.020 limit and -0.020 is below the -0.010 limit, which leaves A12 in
    // tolerance.
    EXPECT_EQ(map.CountsText(), "1 in tolerance, 1 thick, 1 thin, 1 unmeasured");
}

// A point not decidable within its uncertainty is hatched, and only that one; the others keep
// their marks pixel for pixel. Annotated, the ringed and hatched points carry their names.
TEST(ThicknessMap, HatchesOnlyThePointsNotDecidable) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"A11", 0.0}, {"A12", 0.019}, {"B11", 0.030}});
    for (int i = 0; i < 3; ++i)
        for (ScanPointList* list : {&iml, &tool})
            list->GetAt(i)->nominal = Vector(i * 5.0, i % 2 * 4.0, 0);
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    const QRectF area(0, 0, 340, 375);
    // Paints a new map of the same analysis on each call, so two images can differ only through
    // the marks passed in.
    const auto paint = [&](std::vector<bool> marks) {
        ThicknessMap map(a);
        map.MarkNotDecidable(std::move(marks));
        QImage image(340, 375, QImage::Format_RGB32);
        QPainter painter(&image);
        map.Paint(painter, area);
        return image;
    };
    const ThicknessMap map(a);
    const QImage plain = paint({}), hatched = paint({false, true, false});
    // Counts the changed pixels in the 7 by 7 square around a mark's centre, 49 at most. Hatching
    // must change more than five of them, and an unmarked point must change none.
    const auto differs = [&](int item) {
        const QPoint at = map.ItemPosition(area, item).toPoint();
        int count = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                count += plain.pixel(at + QPoint(dx, dy)) != hatched.pixel(at + QPoint(dx, dy)) ? 1 : 0;
        return count;
    };
    EXPECT_GT(differs(1), 5) << "A12 hatched";
    EXPECT_EQ(differs(0), 0);
    EXPECT_EQ(differs(2), 0);

    ThicknessMap counted(a);
    counted.MarkNotDecidable({false, true, false});
    EXPECT_EQ(counted.NotDecidableCount(), 1);
    EXPECT_TRUE(counted.NotDecidable(1));
    // An index past the end of the marks answers false, so a caller need not check the range
    // first.
    EXPECT_FALSE(counted.NotDecidable(3)) << "beyond the items";
}

// Beyond the points the map draws one by one, each cell's mark is the point there that matters most,
// and the marks that need a look lie over the others: every point out of tolerance still shows as
// one where it lies, among points closer together than a mark is wide (fewer than a cell and more),
// at one and two device pixels to a pixel.
TEST(ThicknessMap, AmongManyPointsEveryPointOutOfToleranceStaysInSight) {
    struct Case {
        const char* density;
        int columns, rows;
        QSizeF area;
    };
    const Case cases[] = {{"points 2.8 pixels apart", 60, 50, QSizeF(240, 220)},
                          {"points 0.7 pixels apart", 100, 80, QSizeF(120, 110)}};
    for (const Case& c : cases) {
        // Points out of tolerance here and there, each with another one a row up and a column on;
        // they are thin, nearer nominal than a third of the points in tolerance.
        const auto out = [&](int i) {
            const auto scattered = [](int k) { return k >= 0 && (quint32(k) * 2654435761u) % 89 == 0; };
            return scattered(i) || scattered(i - c.columns - 1);
        };
        ScanPointList iml, tool;
        AddGridPairs(iml, tool, c.columns, c.rows, [&](int i) {
            GridPair pair;
            pair.excess = out(i) ? -0.012 : (i % 3 == 0 ? 0.015 : 0.0);
            pair.tool = i % 61 != 7;
            return pair;
        });
        ThicknessAnalysis a;
        a.computeThickness(iml, tool, kFilm);
        ASSERT_GT(a.items.GetSize(), ThicknessMap::kEveryMarkUpTo);
        ThicknessMap map(a);
        std::vector<bool> notDecidable(size_t(a.items.GetSize()));
        for (size_t i = 0; i < notDecidable.size(); ++i)
            notDecidable[i] = i % 53 == 5;
        map.MarkNotDecidable(notDecidable);
        const QRectF area(QPointF(0, 0), c.area);
        for (const double ratio : {1.0, 2.0}) {
            QImage image((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            {
                QPainter painter(&image);
                map.Paint(painter, area);
            }
            int seen = 0;
            for (int i = 0; i < a.items.GetSize(); ++i) {
                if (!a.items.GetAt(i)->outOfTolerance)
                    continue;
                ++seen;
                // The points in tolerance are white or red, as is the paper, their outlines grey; a
                // point out of tolerance is its mark's blue, which shows at it or a pixel beside it
                // through any ring or outline over it.
                const QPoint at = (map.ItemPosition(area, i) * ratio).toPoint();
                bool blue = false;
                for (const QPoint step :
                     {QPoint(0, 0), QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QColor shown = image.pixelColor(at + step * int(ratio));
                    blue = blue || shown.blue() - shown.red() > 20;
                }
                EXPECT_TRUE(blue) << c.density << ", " << ratio
                                  << " device pixels a pixel: " << a.items.GetAt(i)->name.toStdString();
            }
            EXPECT_GT(seen, 40) << c.density;
        }
    }
}

// A click finds the point a look at every point finds: the nearest, of equally near ones the
// first; on a grid, along a line and where all points lie on one spot.
TEST(ThicknessMap, AClickFindsTheNearestOfManyPoints) {
    struct Case {
        const char* shape;
        int columns, rows;
        bool oneSpot;
    };
    const Case cases[] = {{"grid", 60, 50, false}, {"line", 1500, 1, false}, {"one spot", 20, 1, true}};
    for (const Case& c : cases) {
        ScanPointList iml, tool;
        AddGridPairs(iml, tool, c.columns, c.rows, [](int) { return GridPair(); });
        if (c.oneSpot)
            for (ScanPointList* list : {&iml, &tool})
                for (int i = 0; i < list->GetSize(); ++i)
                    list->GetAt(i)->nominal = Vector(1, 2, 0);
        ThicknessAnalysis a;
        a.computeThickness(iml, tool, kFilm);
        const ThicknessMap map(a);
        const QRectF area(0, 0, 340, 375);
        // The nearest point and how far it is.
        const auto nearest = [&](const QPointF& pos) {
            std::pair<int, double> best(-1, std::numeric_limits<double>::max());
            for (int i = 0; i < a.items.GetSize(); ++i) {
                const QPointF d = map.ItemPosition(area, i) - pos;
                if (std::hypot(d.x(), d.y()) < best.second)
                    best = {i, std::hypot(d.x(), d.y())};
            }
            return best;
        };
        std::mt19937 random(11);
        std::uniform_int_distribution<int> anyItem(0, a.items.GetSize() - 1);
        std::uniform_real_distribution<double> offset(-8, 8);
        int clicked = 0;
        for (int n = 0; n < 300; ++n) {
            const QPointF click =
                map.ItemPosition(area, anyItem(random)) + QPointF(offset(random), offset(random));
            // Within 6 pixels of a point is within reach of it at any size.
            const auto [item, distance] = nearest(click);
            if (distance > 6)
                continue;
            ++clicked;
            EXPECT_EQ(map.ItemAt(area, click), item) << c.shape << " at " << click.x() << ", " << click.y();
        }
        EXPECT_GT(clicked, 100) << c.shape;
        for (int i = 0; i < a.items.GetSize(); i += 97)
            EXPECT_EQ(map.ItemAt(area, map.ItemPosition(area, i)), nearest(map.ItemPosition(area, i)).first)
                << c.shape << " " << i;
        EXPECT_EQ(map.ItemAt(area, QPointF(1, 1)), -1) << c.shape << ": the corner is far from every point";
    }
}

} // namespace
