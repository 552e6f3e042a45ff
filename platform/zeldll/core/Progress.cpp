#include "ZelRuntime.h"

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
    if (!presenter || cancelled)
        return !cancelled;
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
        if (clock.elapsed() < qint64(noticeSeconds * 1000)) {
            ProcessWaitingMessages();
            return;
        }
        window.Start(title);
        if (!message.isEmpty())
            window.SetMessage(message);
    }
    window.Update(done, total);
}
