/*
 * Holds the state of one progress display and forwards it to an optional presenter made by a
 * settable factory. Start opens the display and makes the presenter, later calls pass through to
 * it, and Close, which the destructor also runs, releases it.
 */
#include "ZelRuntime.h"

namespace {
ZELProgress::PresenterFactory factory = nullptr;
int openCount = 0;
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
    // A repeated Start changes only the title: the count rises once per opening, so one Close
    // balances it.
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
