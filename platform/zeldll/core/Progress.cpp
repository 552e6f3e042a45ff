/*
 * Reports the progress of long work to presenters and carries a Cancel back. ZELProgress owns a
 * presenter made by the factory and turns its Cancel into StopNow; DeferredProgress puts off
 * opening such a window until the work has lasted a while. RunBesideEventLoop moves the work to
 * another thread and relays its reports, so that the presenter is called only in the calling
 * thread.
 */
#include "ZelRuntime.h"

#include <QMutex>
#include <chrono>
#include <future>
#include <thread>

namespace {
ZELProgress::PresenterFactory factory = nullptr;
int openCount = 0;
double noticeSeconds = 1.0;
} // namespace

void ZELProgress::SetPresenterFactory(PresenterFactory f) {
    factory = f;
}

int ZELProgress::OpenCount() {
    return openCount;
}

ZELProgress::ZELProgress() = default;

ZELProgress::ZELProgress(const QString& t, int, int) {
    Start(t);
}

ZELProgress::~ZELProgress() {
    Close();
}

void ZELProgress::Start(const QString& t) {
    title = t;
    // Starting again while open only changes the title, so the object is counted once. Without a
    // factory it still counts as open, but shows nothing.
    if (!open) {
        open = true;
        ++openCount;
        if (factory)
            presenter = factory();
    }
    if (presenter)
        presenter->Show(title);
}

void ZELProgress::SetMessage(const QString& m) {
    message = m;
    if (presenter)
        presenter->SetMessage(m);
}

void ZELProgress::Update(int d, int t) {
    done = d;
    total = t;
    if (presenter) {
        presenter->SetProgress(d, t);
        if (presenter->CancelRequested())
            StopNow = true;
    }
}

void ZELProgress::Close() {
    // The destructor closes too; this keeps the count from falling twice.
    if (!open)
        return;
    open = false;
    --openCount;
    if (presenter) {
        presenter->Close();
        presenter.reset();
    }
}

bool ProgressTicker::Tick(int done) {
    // Returns whether to go on. A Cancel sticks: later calls return false without asking the
    // presenter again.
    if (!presenter || cancelled)
        return !cancelled;
    // Reports that come too soon are dropped, except when the work is complete, so the final state
    // is always shown.
    if (clock.isValid() && clock.elapsed() < kIntervalMs && done < total)
        return true;
    clock.start();
    presenter->SetProgress(done, total);
    cancelled = presenter->CancelRequested();
    return !cancelled;
}

double DeferredProgress::NoticeSeconds() {
    return noticeSeconds;
}

void DeferredProgress::SetNoticeSeconds(double seconds) {
    noticeSeconds = seconds;
}

void DeferredProgress::Show(const QString& t) {
    title = t;
    message.clear();
    clock.start();
}

void DeferredProgress::SetMessage(const QString& m) {
    message = m;
    if (window.IsOpen())
        window.SetMessage(m);
}

void DeferredProgress::SetProgress(int done, int total) {
    if (!window.IsOpen()) {
        // With a notice time of 1.0, a report at 999 ms only lets events run, and one at 1000 ms
        // opens the window. Work that ends sooner never shows one.
        if (clock.elapsed() < qint64(noticeSeconds * 1000)) {
            ProcessWaitingMessages();
            return;
        }
        window.Start(title);
        // A message set before the window opened was only stored.
        if (!message.isEmpty())
            window.SetMessage(message);
    }
    window.Update(done, total);
}

namespace {
// The reports of work in another thread, kept for the thread that shows them.
class RelayedProgress : public ProgressPresenter {
public:
    void Show(const QString&) override {}
    void SetMessage(const QString& m) override {
        const QMutexLocker lock(&mutex);
        message = m;
        messageChanged = true;
    }
    void SetProgress(int d, int t) override {
        done = d;
        total = t;
    }
    bool CancelRequested() const override { return cancel; }
    void Close() override {}

    // Passes what was reported since the last call on to `shown`, and a Cancel back.
    void Forward(ProgressPresenter& shown) {
        QString m;
        bool changed = false;
        {
            // The lock covers just the copying; `shown` is called after it, so a slow display does
            // not hold up the worker's SetMessage.
            const QMutexLocker lock(&mutex);
            std::swap(changed, messageChanged);
            m = message;
        }
        if (changed)
            shown.SetMessage(m);
        shown.SetProgress(done, total);
        if (shown.CancelRequested())
            cancel = true;
    }

private:
    std::atomic<int> done{0}, total{0};
    std::atomic<bool> cancel{false};
    QMutex mutex;
    QString message;
    bool messageChanged = false;
};
} // namespace

void RunBesideEventLoop(ProgressPresenter& shown, const std::function<void(ProgressPresenter&)>& work) {
    RelayedProgress relay;
    std::packaged_task<void()> task([&] { work(relay); });
    std::future<void> finished = task.get_future();
    std::thread worker(std::move(task));
    // The worker refers to this frame: it is joined whatever the showing throws.
    struct Join {
        std::thread& thread;
        ~Join() { thread.join(); }
    } join{worker};
    // Polls about every 20 ms, which also bounds how long a Cancel waits to be passed on, apart
    // from the time the showing takes.
    while (finished.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        relay.Forward(shown);
    // Passes on what was reported between the last poll and the end of the work.
    relay.Forward(shown);
    // Rethrows here an exception that the work threw in its thread.
    finished.get();
}
