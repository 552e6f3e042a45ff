#include "FirstPaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

namespace {
// A child of the window: it goes with the window, and so do its timer and a call still queued.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> then, std::chrono::milliseconds atLatest)
        : QObject(&window), then(std::move(then)) {
        window.installEventFilter(this);
        if (atLatest.count() > 0)
            QTimer::singleShot(atLatest, this, [this] { Call(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The window's own paint comes before its children's and the flush: the call waits
            // until the whole picture has been painted and handed on.
            QMetaObject::invokeMethod(
                this, [this] { Call(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Call() {
        if (!then)
            return;
        const std::function<void()> call = std::move(then);
        then = nullptr;
        deleteLater();
        call();
    }

    std::function<void()> then;
};
} // namespace

void AfterFirstPaint(QWidget& window, std::function<void()> then, std::chrono::milliseconds atLatest) {
    new FirstPaintWatch(window, std::move(then), atLatest);
}
