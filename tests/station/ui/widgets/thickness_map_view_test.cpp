/*
 * Checks the thickness map widget against pixels that the map itself paints onto an image, against
 * the regions its paint events cover, and against the items its clicks report. Each test computes
 * an analysis first and hands the view its address, so the analysis is declared before the view
 * and outlives it. The expected picture is rebuilt from scratch for every comparison, so a stale
 * picture kept by the view shows up as differing pixels.
 */
#include "GridPairs.h"
#include "ResultsTestData.h"
#include "widgets/ThicknessMapView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

// A job of the demo's size: points in and out of tolerance and one unmeasured.
struct SmallJob {
    ThicknessAnalysis analysis;
    explicit SmallJob(double shift = 0.0) {
        ScanPointList iml, tool;
        AddPairs(iml, tool,
                 {{"A11", 0.030},
                  {"A12", 0.0},
                  {"A13", -0.020},
                  {"B11", 0.0, true, false},
                  {"B12", 0.004},
                  {"B13", 0.019}});
        // Both lists get the same nominal at the same index, set before the thickness is computed.
        // The six points form two rows of three; with a shift of 0.7, item 5 moves from x = 10 to
        // 13.5, so the second job gives a visibly different map.
        for (int i = 0; i < iml.GetSize(); ++i)
            for (ScanPointList* list : {&iml, &tool})
                list->GetAt(i)->nominal = Vector(i % 3 * 5.0 + shift * i, i / 3 * 4.0, 0);
        analysis.computeThickness(iml, tool, kFilm);
    }
};

// What the view shows, as the map paints it straight onto an image: the map, the selection and the
// view's frame.
struct Shown {
    std::vector<bool> notDecidable;
    ThicknessMap::Recolouring colouring;
    std::vector<int> highlighted;
};
QImage DirectPaint(const ThicknessAnalysis& analysis, const QSize& size, const Shown& shown) {
    ThicknessMap map(analysis);
    map.MarkNotDecidable(shown.notDecidable);
    map.Recolour(shown.colouring);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // A new QImage holds uninitialised memory, so the background must be filled before the map
    // paints.
    painter.fillRect(image.rect(), Qt::white);
    map.Paint(painter, QRectF(image.rect()), shown.highlighted);
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height; without the
    // adjustment the right and bottom edges would fall outside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

// Returns -1 for images of different sizes, so a comparison with 0 fails instead of reading
// outside one of them.
int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    const QImage p = a.convertToFormat(QImage::Format_RGB32), q = b.convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            differ += p.pixel(x, y) != q.pixel(x, y) ? 1 : 0;
    return differ;
}

// The view keeps a picture of the map and draws the selection over it: after every change, what
// it shows is what the map paints.
TEST(ThicknessMapView, ShowsWhatTheMapPaintsThroughEveryChange) {
    const SmallJob job, other(0.7);
    ThicknessMapView view;
    const ThicknessAnalysis* analysis = &job.analysis;
    Shown shown;
    ThicknessMap::Recolouring capability{
        [](int item) { return item == 2 ? QColor() : QColor(40 * item, 120, 90); },
        {QStringLiteral("capability")}};
    struct Step {
        const char* change;
        std::function<void()> make;
    };
    // The steps build on each other, so their order matters. Each assigns the new value to the
    // expected state and passes that same value to the view, which keeps the two in step.
    const Step steps[] = {
        {"an analysis", [&] { view.resize(340, 300), view.SetAnalysis(analysis); }},
        {"a row selected", [&] { view.SetHighlighted(shown.highlighted = {1}); }},
        {"points not decidable",
         [&] {
             view.SetNotDecidable(shown.notDecidable = {false, true, false, false, true, false});
         }},
        {"another row",
         [&] {
             view.SetHighlighted(shown.highlighted = {0, 2, 5});
         }},
        {"another colouring", [&] { view.Recolour(shown.colouring = capability); }},
        {"another size", [&] { view.resize(300, 260); }},
        {"the thickness colours back", [&] { view.Recolour(shown.colouring = {}); }},
        {"another analysis",
         [&] {
             view.SetAnalysis(analysis = &other.analysis);
             // A new analysis is expected to drop the selection and the marks; the colouring is
             // already empty from the step before.
             shown.highlighted.clear(), shown.notDecidable.clear();
         }},
    };
    for (const Step& step : steps) {
        step.make();
        EXPECT_EQ(DifferingPixels(view.grab().toImage(), DirectPaint(*analysis, view.size(), shown)), 0)
            << "after " << step.change;
    }
}

// Gathers the union of the regions painted since the last reset. The filter returns false so that
// the view still receives the event and paints.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

// The rectangles of a QRegion do not overlap, so their areas add up without counting a pixel
// twice.
qint64 Area(const QRegion& region) {
    qint64 area = 0;
    for (const QRect& r : region)
        area += qint64(r.width()) * r.height();
    return area;
}

// A selection repaints the squares of the marks it leaves and those it takes, nothing else, and
// the screen then shows the map with the new selection alone.
TEST(ThicknessMapView, ASelectionRepaintsTheSquaresOfItsMarksAlone) {
    const SmallJob job;
    ThicknessMapView view;
    view.resize(340, 300);
    view.SetAnalysis(&job.analysis);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    PaintRecorder recorder;
    view.installEventFilter(&recorder);
    // Lets paints still pending from the first show arrive before the loop resets the recorder.
    QCoreApplication::processEvents();
    const ThicknessMap& map = *view.Map();
    const QRectF area(view.rect());
    // Near marks and far ones, one and several, and none.
    const std::vector<int> selections[] = {{1}, {4}, {0, 2, 5}, {3}, {}};
    std::vector<int> before;
    for (const std::vector<int>& selection : selections) {
        recorder.painted = QRegion(), recorder.paints = 0;
        view.SetHighlighted(selection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.paints > 0; }));
        QCoreApplication::processEvents();
        QRegion squares;
        // Going from {4} to {0, 2, 5} expects four squares; the final empty selection expects just
        // the square of item 3, which it leaves.
        for (const std::vector<int>* items : {&std::as_const(before), &selection})
            for (int item : *items)
                squares += map.HighlightBounds(area, item).toAlignedRect();
        squares &= view.rect();
        EXPECT_TRUE((recorder.painted - squares).isEmpty()) << "only the squares of the marks are painted";
        EXPECT_TRUE((squares - recorder.painted).isEmpty()) << "all of them";
        // Equal regions alone would also pass if the bounds covered the whole map; this keeps the
        // squares under a quarter of the view, 25500 pixels at 340 by 300.
        EXPECT_LT(Area(recorder.painted), view.width() * view.height() / 4);
        // Reads the pixels on the screen, because grabbing the widget would render it afresh and
        // hide remains of the old selection.
        const QImage screen = view.screen()->grabWindow(view.winId()).toImage();
        EXPECT_EQ(DifferingPixels(screen, DirectPaint(job.analysis, view.size(), {{}, {}, selection})), 0)
            << "the old selection is gone, the new one is whole";
        before = selection;
    }
}

// A click on a point reports its item, among thousands of points; a click beside the map none.
TEST(ThicknessMapView, AClickOnAPointReportsItsItem) {
    ScanPointList iml, tool;
    AddGridPairs(iml, tool, 60, 50, [](int i) { return GridPair{i % 41 == 0 ? 0.03 : 0.0, i % 59 != 0}; });
    ThicknessAnalysis analysis;
    analysis.computeThickness(iml, tool, kFilm);
    ThicknessMapView view;
    view.resize(340, 300);
    view.SetAnalysis(&analysis);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &ThicknessMapView::ItemClicked);
    // Covers the first and last of the 60 x 50 = 3000 items; 0 and 59 are also multiples of 59,
    // for which the grid's second value is false.
    for (const int item : {0, 59, 1234, 1500, 2941, 2999}) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.ItemPosition(item).toPoint());
        ASSERT_EQ(clicked.size(), 1) << item;
        // Taking the signal out empties the spy, so the next click, and the corner click at the
        // end, are counted from zero.
        EXPECT_EQ(clicked.takeFirst().at(0).toInt(), item);
    }
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(clicked.isEmpty()) << "the corner is beside every point";
}

} // namespace
