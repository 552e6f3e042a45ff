#pragma once
// The operator's Cancel through the progress seam of the widget-free loops: a presenter whose Cancel
// is pressed as its N-th report (a window coming up, a message or a progress step) arrives. Pressed,
// it does what the progress windows' Cancel does: the stop flag is set at once, and the presenter
// asks for the cancel from then on.

#include "zel/ZelRuntime.h"

#include <memory>

class CancelAfterReports : public ProgressPresenter {
public:
    explicit CancelAfterReports(int reports) : cancelAt(reports) {}

    void Show(const QString&) override { Report(); }
    void SetMessage(const QString&) override { Report(); }
    void SetProgress(int done, int total) override {
        lastDone = done;
        lastTotal = total;
        Report();
    }
    bool CancelRequested() const override { return pressed; }
    void Close() override {}

    int Reports() const { return reports; }
    bool Pressed() const { return pressed; }
    int lastDone = -1, lastTotal = -1;

private:
    void Report() {
        if (++reports == cancelAt && !pressed) {
            pressed = true;
            StopNow = true;
        }
    }
    int cancelAt;
    int reports = 0;
    bool pressed = false;
};

// Every progress window the loops open (ZELProgress) reports to one shared CancelAfterReports for
// as long as this lives.
class CancelProgressWindowsAfter {
public:
    explicit CancelProgressWindowsAfter(int reports) {
        shared = std::make_unique<CancelAfterReports>(reports);
        ZELProgress::SetPresenterFactory(&Make);
    }
    ~CancelProgressWindowsAfter() {
        ZELProgress::SetPresenterFactory(nullptr);
        shared.reset();
    }
    const CancelAfterReports& Presenter() const { return *shared; }

private:
    // Each window gets a forwarder, so every window's reports count towards the one Cancel.
    class Forward : public ProgressPresenter {
    public:
        void Show(const QString& title) override { shared->Show(title); }
        void SetMessage(const QString& message) override { shared->SetMessage(message); }
        void SetProgress(int done, int total) override { shared->SetProgress(done, total); }
        bool CancelRequested() const override { return shared->CancelRequested(); }
        void Close() override {}
    };
    static std::unique_ptr<ProgressPresenter> Make() { return std::make_unique<Forward>(); }
    static inline std::unique_ptr<CancelAfterReports> shared;
};
