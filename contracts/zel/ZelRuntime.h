#pragma once
// Runtime services shared by the station's logic and its windows: the stop flag, the time scale,
// waiting while windows stay alive, progress reporting and display texts. Nothing here needs a
// widget: a window layer installs a presenter for progress (zeldll_ui does), and without one
// progress is only recorded.

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// Shared stop flag: loops clear it when they start and test it after each item.
extern std::atomic<bool> StopNow;

// One scale for every wait and measuring time: 1 is real time, 0 makes waits return at once,
// 0.1 runs ten times faster. Read from $QUELT_TIME_SCALE at start-up when set.
namespace TimeScale {
double Get();
void Set(double scale);
int ScaledMs(double seconds); // seconds scaled, in whole milliseconds (never negative)
} // namespace TimeScale

// Reads the machine's time zone once for the rest of the run. Without TZ set, the C library looks
// at /etc/localtime again at every local time it gives (each log entry, each measurement's time);
// after this call it keeps what it read, so a change of the machine's zone shows at the next
// start. A TZ already set is left as it is.
void KeepTimeZoneOfStart();

// Before the application object is made: the program's event loop is Qt's own rather than the
// glib one Qt would otherwise take (QT_NO_GLIB, which child programs inherit). A scan point takes
// three turns of the loop, and glib's costs several microseconds more a turn; nothing in the
// programs needs it, their file dialogs being Qt's own. A QT_NO_GLIB already set is left as it is.
void UseQtEventLoop();

// Lets the event loop run the events waiting now (timers, socket data, repaints, clicks).
void ProcessWaitingMessages();
// Lets the event loop run the next events, waiting for them at most `maxMs` (real, not scaled):
// for a loop that waits for something the events bring about. Unlike processing events for a
// time, it sleeps while nothing happens instead of asking the system again and again.
void WaitForMessages(int maxMs);
// Waits `seconds` (scaled); with `processMessages` non-zero windows stay alive meanwhile.
void Delay(double seconds, int processMessages = 1);

// What a progress window shows; a presenter turns it into a window.
class ProgressPresenter {
public:
    virtual ~ProgressPresenter() = default;
    virtual void Show(const QString& title) = 0;
    virtual void SetMessage(const QString& message) = 0;
    virtual void SetProgress(int done, int total) = 0;
    // True when the operator asked to cancel (a Cancel button). A presenter with a Cancel button
    // sets StopNow itself the moment it is pressed; Update sets it too.
    virtual bool CancelRequested() const = 0;
    virtual void Close() = 0;
};

// A busy or progress window that lives for its scope.
class ZELProgress {
public:
    using PresenterFactory = std::unique_ptr<ProgressPresenter> (*)();
    // Installed by the window layer; null means progress is only recorded.
    static void SetPresenterFactory(PresenterFactory factory);
    // Kept for callers; Linux has no taskbar progress.
    static inline int EnableWin7TaskbarProgressIndicator = 1;

    ZELProgress();
    // Shows at once with the title; the two integers are accepted for callers.
    explicit ZELProgress(const QString& title, int unused1 = 0, int unused2 = 0);
    ~ZELProgress();
    ZELProgress(const ZELProgress&) = delete;
    ZELProgress& operator=(const ZELProgress&) = delete;

    void Start(const QString& title);
    void SetMessage(const QString& message);
    // Reports done of total; a Cancel on the window sets StopNow.
    void Update(int done, int total);
    void Close();

    QString Title() const { return title; }
    QString Message() const { return message; }
    int Done() const { return done; }
    int Total() const { return total; }
    bool IsOpen() const { return open; }
    // How many progress windows are open now (for tests and diagnostics).
    static int OpenCount();

private:
    std::unique_ptr<ProgressPresenter> presenter;
    QString title, message;
    int done = 0, total = 0;
    bool open = false;
};

// The progress of one long loop, told after every item: the presenter hears the count at the first
// item and then at most every kIntervalMs of real time (a presenter with a window lets the event
// loop run then), so an item between reports costs a reading of the clock. Once the presenter asks
// to cancel, Tick says so and goes on saying so. Without a presenter nothing is reported and nothing
// cancels.
class ProgressTicker {
public:
    static constexpr qint64 kIntervalMs = 50;
    ProgressTicker(ProgressPresenter* presenter, int total) : presenter(presenter), total(total) {}
    // Item `done` of the total is through; false when the loop is to stop.
    bool Tick(int done);
    bool Cancelled() const { return cancelled; }

private:
    ProgressPresenter* presenter;
    int total;
    QElapsedTimer clock; // since the last report
    bool cancelled = false;
};

// The progress window of work that is mostly over before anyone would look up: nothing shows for
// its first NoticeSeconds(); work still reporting then opens its progress window (ZELProgress,
// with Cancel) with the title, the latest message and the count. Till then every report lets the
// event loop run, so the windows stay alive either way. The work is cancelled once StopNow is set
// (the window's Cancel or a step's Stop sets it): whoever starts the work clears it first.
class DeferredProgress : public ProgressPresenter {
public:
    explicit DeferredProgress(const QString& title) { Show(title); }
    ~DeferredProgress() override { Close(); }
    DeferredProgress(const DeferredProgress&) = delete;
    DeferredProgress& operator=(const DeferredProgress&) = delete;

    // About a second; tests lower it (0: the window opens at the first report).
    static double NoticeSeconds();
    static void SetNoticeSeconds(double seconds);

    // The work starts (again) now, under `title`: the notice time counts from here.
    void Show(const QString& title) override;
    void SetMessage(const QString& message) override;
    void SetProgress(int done, int total) override;
    bool CancelRequested() const override { return StopNow; }
    // The work is over: its window, if it opened, closes.
    void Close() override { window.Close(); }
    bool WindowOpen() const { return window.IsOpen(); }

private:
    QString title, message;
    QElapsedTimer clock;
    ZELProgress window;
};

// Runs `work` in a thread of its own while this one shows its progress on `shown` and lets the
// event loop run (every 20 ms), for work that spends long stretches inside single calls it cannot
// report from (a PDF writer compressing a page). `work` reports to the presenter it is given, from
// its thread; a Cancel on `shown` reaches it as CancelRequested. Returns once `work` has (an
// exception it threw is thrown here). What `work` reads must not change meanwhile: the caller's
// windows keep their inputs disabled while it runs.
void RunBesideEventLoop(ProgressPresenter& shown, const std::function<void(ProgressPresenter&)>& work);

// Display text for a program text (one language: the text itself).
QString ZELLang(const QString& text);
