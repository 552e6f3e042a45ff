#pragma once
// The process window: runs one plan step by step. It shows the plan with a status icon per step,
// the job identity, the instrument's video and aim, the current step's list, up to four action
// buttons captioned by the step, two status lines and the override banner.
//
// Opening starts a one-shot timer (half a second, scaled by TimeScale); when it fires the window
// connects the instrument, starts the video and starts the current step. Steps drive the window
// back through NextStep and UpdateActionButtons. The window finishes with done(Accepted) when the
// plan is finished and done(Rejected) when a step's Start fails or the operator clicks Exit;
// finishing stops the video and disconnects the instrument. A step that throws never escapes into
// the event loop: the window reports it and stays, with Exit as the way out (CallStep). The window
// never needs a nested event loop of its own: show() it and let events run, or run it modally
// through the modal runner.

#include "job/PlanTable.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class ActionWrapper;
class MainList;
class NewColorStatic;
class ProcStep;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class DMain : public QDialog {
    Q_OBJECT
public:
    static constexpr int planSlots = kMaxPlanSteps;

    explicit DMain(ActionWrapper& context, QWidget* parent = nullptr);
    ~DMain() override;

    ActionWrapper& Context() const { return context; }

    // Sets up and starts the step at the context's currentStep; returns what its Start returned.
    bool StartCurrentStep();
    // Marks the current step done and starts the next; after the last step the window closes
    // with Accepted. To jump, a step sets currentStep to the index before the wanted step first.
    void NextStep();
    void UpdatePlanDisplay();
    void UpdateActionButtons();
    // Buttons for a busy period: actions 1 to 3 (unless the step keeps them), Exit and the list.
    // Action 4 is left to the step's Start and the action buttons, which disable it while they run.
    void EnableActionButtons(bool enable);

    // How the window calls into a step, which decides what an exception from the step does.
    enum class StepCall {
        Entry,  // Activate, FillList, Start, captions, KeepActionEnabled: the step is failed
        Action, // OnAction: reported, the step goes on (its buttons are enabled again)
        Paint,  // GetRowColor: the step is failed, the report is shown once painting is over
    };
    // Runs `call` on `step`. When it throws, the error is logged and shown ("The step ... stopped
    // with an error"); for a failed step only its first error is reported, its action buttons
    // stay disabled and Exit (with Escape and the close box) stays usable, so the operator can
    // end the process. False when `call` threw.
    bool CallStep(ProcStep* step, StepCall kind, const std::function<void()>& call);
    // The current step threw from one of its entry points.
    bool CurrentStepFailed() const { return stepFailed; }

    // True while a step's Start runs (its automatic work).
    bool StartingStep() const { return startRunning > 0; }
    bool StartTimerFired() const { return startTimerFired; }
    // True once the window has been finished (done) for good.
    bool Finished() const { return finished; }

    // A step's own panel in the place of the video pane (the video is of no use to a step that
    // no longer measures), owned by the window; null gives the video back. The panel goes when
    // the next step starts.
    void ShowStepPanel(QWidget* panel);
    QWidget* StepPanel() const { return stepPanel.data(); }

    enum class PlanIcon { None, Pending, Current, Done };
    PlanIcon PlanRowIcon(int row) const;

    // Controls used by the steps and read by the tests.
    MainList* mainList = nullptr;
    NewColorStatic* statusLine1 = nullptr;
    NewColorStatic* statusLine2 = nullptr;
    std::array<QPushButton*, 4> actionButtons{};
    QLabel* overrideBanner = nullptr;
    // The current step's note on the selected list row (ProcStep::RowNote), in the banner's row
    // while the banner is empty.
    QLabel* stepNote = nullptr;
    QFrame* videoPane = nullptr;
    QLabel* positionReadout = nullptr;
    std::array<QLabel*, planSlots> planLabels{};
    std::array<QLabel*, planSlots> planIcons{};
    QGroupBox* imlGroup = nullptr;
    QGroupBox* toolGroup = nullptr;
    QLabel* partText = nullptr;
    QLabel* serialText = nullptr;
    QLabel* toolText = nullptr;
    QLabel* userText = nullptr;
    QLabel* typeText = nullptr;
    QPushButton* logViewButton = nullptr;
    QPushButton* exitButton = nullptr;

    // The status icons, drawn once per window.
    QPixmap pendingBitmap, currentBitmap, doneBitmap;

public slots:
    // Any code of the process may send a text here (QMetaObject::invokeMethod, queued or direct);
    // a non-empty text becomes a log entry.
    void LogText(const QString& text);
    // Action button n (1 to 4) clicked.
    void OnAction(int action);
    // The one-shot start: connect the instrument, start the video, start the current step.
    void OnStartTimer();
    void done(int result) override;
    // Escape and the window's close box act as Exit, and only when Exit is enabled.
    void reject() override;

protected:
    // First show: job identity, plan, buttons, the process-beginning entry, the start timer.
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildControls();
    void SetJobIdentity();
    ProcStep* StepAt(int index) const;
    // Action 4 is left alone by EnableActionButtons, so a step's Start disables it on its own.
    void SetStartBusy(bool busy);
    void ForwardToVideoPane(QMouseEvent* event);
    void ShowRowNote();
    void ReleaseInstrument();
    bool OverrideActive() const;

    ActionWrapper& context;
    QTimer* startTimer = nullptr;
    QPointer<QWidget> stepPanel; // its step may delete it first
    int startRunning = 0;
    int actionsRunning = 0; // actions running now (a Stop pressed inside a pass is the second)
    bool opened = false;
    bool startTimerFired = false;
    bool finished = false;
    bool planFinished = false;
    bool instrumentReleased = false;
    bool stepFailed = false;
};
