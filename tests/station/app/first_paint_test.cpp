// Work that waits for a window's first paint (the log viewer at start-up): it comes once, after
// the paint and never before it; a window that is not painted gets it once the time is up, and a
// window destroyed first gets none.
#include "FirstPaint.h"

#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {
using std::chrono::milliseconds;

// Counts the window's paints as they come, before anything else sees them.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& window) { window.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

TEST(FirstPaint, ComesOnceAfterThePaintOrWhenTheTimeIsUpAndNeverForAWindowGone) {
    const struct {
        const char* what;
        bool shown;
        milliseconds atLatest;
        bool destroyedFirst;
        int calls;
    } cases[] = {
        {"a shown window, no time limit", true, milliseconds(0), false, 1},
        {"a shown window, painted within the time", true, milliseconds(150), false, 1},
        {"a window never shown", false, milliseconds(30), false, 1},
        {"a window destroyed before its paint", false, milliseconds(30), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = std::make_unique<QWidget>();
        window->resize(120, 80);
        PaintCount count(*window);
        int calls = 0, paintsAtCall = -1;
        AfterFirstPaint(
            *window,
            [&] {
                ++calls;
                paintsAtCall = count.paints;
            },
            c.atLatest);
        if (c.shown) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        if (c.destroyedFirst)
            window.reset();
        if (c.calls > 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
        }
        if (c.shown) {
            EXPECT_GE(paintsAtCall, 1) << "called before the first paint";
            window->update(); // a later paint calls nothing
            EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints >= 2; }, 2000));
        } else if (c.calls > 0) {
            EXPECT_EQ(paintsAtCall, 0);
        }
        QTest::qWait(int(c.atLatest.count()) + 50); // past the time limit
        EXPECT_EQ(calls, c.calls);
    }
}
