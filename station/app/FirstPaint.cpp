#include "FirstPaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace {
// A child of the window: it goes with the window, and so does a call still queued.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> then) : QObject(&window), then(std::move(then)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            watched->removeEventFilter(this);
            // The window's own paint comes before its children's and the flush: the call waits
            // until the whole picture has been painted and handed on.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const std::function<void()> call = std::move(then);
                    deleteLater();
                    call();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> then;
    bool painted = false;
};
} // namespace

void AfterFirstPaint(QWidget& window, std::function<void()> then) {
    new FirstPaintWatch(window, std::move(then));
}
