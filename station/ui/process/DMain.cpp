#include "process/DMain.h"

#include "process/ActionWrapper.h"
#include "process/MainList.h"
#include "process/ProcLocate.h"
#include "process/ProcStep.h"
#include "process/QueltRadar.h"
#include "settings/QueltSettings.h"
#include "widgets/BusyCursor.h"
#include "widgets/PlanIcons.h"
#include "zel/ZelProcess.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

// The window keeps the arrangement of its dialog template; template units become pixels here.
constexpr double kUnitX = 1.5;
constexpr double kUnitY = 1.875;

QRect Units(int x, int y, int width, int height) {
    return QRect(qRound(x * kUnitX), qRound(y * kUnitY), qRound(width * kUnitX), qRound(height * kUnitY));
}

constexpr int kPlanLabelY[DMain::planSlots] = {29, 68, 90, 112, 134, 183, 205, 227, 249, 282};
constexpr int kPlanIconY[DMain::planSlots] = {23, 62, 84, 106, 128, 177, 199, 221, 243, 276};

// The instrument's video pane; the driver draws its picture inside it. Clicks never travel on
// from the pane to the window, which would hand them back.
class VideoPane : public QFrame {
public:
    explicit VideoPane(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, Qt::black);
        setPalette(p);
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// A one-line text's place: `rect`, made high enough for a line and its frame about the same centre
// (the template's rows are a few pixels lower than a line of today's fonts with its descenders).
void PlaceLine(QLabel* label, const QRect& rect) {
    const int height = std::max(rect.height(), label->fontMetrics().height() + 2 * label->frameWidth() + 2);
    label->setGeometry(rect.left(), rect.center().y() - (height - 1) / 2, rect.width(), height);
}

// A text of the window: one that outgrows its place shows elided, and whole in its tooltip.
QLabel* Text(QWidget* parent, const QRect& rect, const QString& text = QString(),
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new ElidingLabel(parent);
    label->setText(text);
    label->setAlignment(align);
    PlaceLine(label, rect);
    return label;
}

// A plan row's caption: a long one wraps onto a second line, centred on the row's place, rather
// than run past the plan's frame.
QLabel* PlanCaption(QWidget* parent, const QRect& row) {
    auto* label = new QLabel(parent);
    const int height = 2 * label->fontMetrics().lineSpacing() + 2;
    label->setGeometry(row.left(), row.center().y() - height / 2, row.width(), height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

DMain::DMain(ActionWrapper& context, QWidget* parent) : QDialog(parent), context(context) {
    setWindowTitle(QStringLiteral("Harlund - QUELT"));
    pendingBitmap = PlanIcons::Pending();
    currentBitmap = PlanIcons::Current();
    doneBitmap = PlanIcons::Done();
    BuildControls();
    new PersistentWnd(this, QStringLiteral("DMain"));

    startTimer = new QTimer(this);
    startTimer->setSingleShot(true);
    connect(startTimer, &QTimer::timeout, this, &DMain::OnStartTimer);
}

DMain::~DMain() {
    ReleaseInstrument();
}

void DMain::BuildControls() {
    setFixedSize(Units(0, 0, 768, 324).size());

    // Group boxes first, so that what they frame lies above them.
    auto* processGroup = new QGroupBox(QStringLiteral("Process"), this);
    processGroup->setGeometry(Units(7, 7, 204, 310));
    imlGroup = new QGroupBox(QStringLiteral("IML Measurement Process"), this);
    imlGroup->setGeometry(Units(14, 47, 192, 107));
    toolGroup = new QGroupBox(QStringLiteral("Tool Measurement Process"), this);
    toolGroup->setGeometry(Units(14, 162, 192, 107));
    auto* actionGroup = new QGroupBox(QStringLiteral("Action"), this);
    actionGroup->setGeometry(Units(215, 7, 313, 310));
    auto* jobGroup = new QGroupBox(this);
    jobGroup->setGeometry(Units(534, 224, 227, 69));

    for (int i = 0; i < planSlots; ++i) {
        planIcons[i] = new QLabel(this);
        planIcons[i]->setGeometry(
            QRect(Units(17, kPlanIconY[i], 0, 0).topLeft(), QSize(PlanIcons::kSize, PlanIcons::kSize)));
        planIcons[i]->setPixmap(pendingBitmap);
        planLabels[i] = PlanCaption(this, Units(45, kPlanLabelY[i], 150, 8));
        planLabels[i]->setText(QStringLiteral("Operational Checks on Instrument"));
    }

    mainList = new MainList(*this, this);
    mainList->setGeometry(Units(221, 17, 300, 239));
    statusLine1 = new NewColorStatic(this);
    PlaceLine(statusLine1, Units(221, 262, 300, 8));
    statusLine2 = new NewColorStatic(this);
    PlaceLine(statusLine2, Units(221, 274, 300, 8));

    const QRect buttonRects[4] = {Units(221, 285, 92, 14), Units(325, 285, 92, 14), Units(429, 285, 92, 14),
                                  Units(429, 301, 92, 14)};
    for (int i = 0; i < 4; ++i) {
        actionButtons[i] = new QPushButton(QStringLiteral("Action %1").arg(i + 1), this);
        actionButtons[i]->setGeometry(buttonRects[i]);
        actionButtons[i]->setAutoDefault(false);
        connect(actionButtons[i], &QPushButton::clicked, this, [this, i] { OnAction(i + 1); });
    }
    actionButtons[0]->setDefault(true);
    overrideBanner = Text(this, Units(221, 302, 203, 8));
    stepNote = Text(this, Units(221, 302, 300, 8));
    connect(mainList, &QTreeWidget::itemSelectionChanged, this, &DMain::ShowRowNote);
    QPalette bannerPalette = overrideBanner->palette();
    bannerPalette.setColor(QPalette::WindowText, Qt::red);
    overrideBanner->setPalette(bannerPalette);

    videoPane = new VideoPane(this);
    videoPane->setGeometry(Units(535, 7, 226, 200));
    positionReadout = Text(this, Units(537, 213, 224, 8), QString(), Qt::AlignCenter);

    const char* captions[5] = {"Part:", "Serial:", "Tool:", "User:", "Type:"};
    QLabel** values[5] = {&partText, &serialText, &toolText, &userText, &typeText};
    for (int i = 0; i < 5; ++i) {
        const int y = 230 + 13 * i;
        Text(this, Units(541, y, 34, 8), QString::fromLatin1(captions[i]));
        *values[i] = Text(this, Units(577, y, 176, 8));
    }

    logViewButton = new QPushButton(QStringLiteral("Log View"), this);
    logViewButton->setGeometry(Units(639, 303, 50, 14));
    logViewButton->setAutoDefault(false);
    connect(logViewButton, &QPushButton::clicked, this, [this] { this->context.OpenLogViewer(); });
    exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setGeometry(Units(711, 303, 50, 14));
    exitButton->setAutoDefault(false);
    connect(exitButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void DMain::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened)
        return;
    opened = true;
    SetJobIdentity();
    EnableActionButtons(false);
    UpdatePlanDisplay();
    UpdateActionButtons();
    positionReadout->clear();
    context.AddLogEntry(
        QStringLiteral("Process Beginning.  Software Version: %1").arg(GetExeVersionString()));
    if (context.settings && context.settings->demoMode == 1)
        setWindowTitle(QStringLiteral("Automated Laser Radar Thickness Measurement Process"));
    startTimer->start(TimeScale::ScaledMs(0.5));
}

void DMain::SetJobIdentity() {
    partText->setText(context.partNumber);
    serialText->setText(context.serialNumber);
    toolText->setText(context.toolNumber);
    userText->setText(context.userName);
    typeText->setText(context.postComp ? QStringLiteral("Post-Comp") : QStringLiteral("Pre-Comp"));
}

void DMain::OnStartTimer() {
    if (startTimerFired || finished)
        return;
    startTimerFired = true;
    startTimer->stop();
    if (context.ConnectRadar(this, this)) {
        ZELProgress busy(QStringLiteral("Starting the video camera..."));
        context.radar->StartVideo(videoPane);
    } else {
        context.ShowMessage(QStringLiteral("Unable to connect to Radar."));
    }
    ProcessWaitingMessages();
    if (finished)
        return;
    EnableActionButtons(true);
    StartCurrentStep();
}

ProcStep* DMain::StepAt(int index) const {
    if (index < 0 || index >= context.steps.GetSize())
        return nullptr;
    return context.steps.GetAt(index);
}

bool DMain::StartCurrentStep() {
    if (finished)
        return false;
    ProcStep* step = StepAt(context.currentStep);
    stepFailed = false;
    if (!step) {
        // A plan index that names no step is a fault of the plan, not something to run past.
        context.ShowMessage(
            QStringLiteral("The process has no step %1.  Exiting process.").arg(context.currentStep));
        done(QDialog::Rejected);
        return false;
    }
    UpdatePlanDisplay();
    ShowStepPanel(nullptr);

    mainList->SetRedraw(false);
    mainList->DeleteAllItems();
    mainList->DeleteAllColumns();
    for (const ProcStep::ListColumn* column : step->columns)
        if (column) {
            mainList->AddColumn(column->caption, column->format, column->width);
            if (column->wraps)
                mainList->SetWrappingColumn(mainList->columnCount() - 1);
        }
    mainList->SetRedraw(true);

    UpdateActionButtons();
    statusLine1->clear();
    statusLine2->clear();
    stepNote->clear();

    // From here until the step's Start returns, only the buttons the step keeps are live: a
    // "Next Step" taken while a step works on its own would finish the step after it.
    SetStartBusy(true);
    bool started = false;
    bool ran = !stepFailed && CallStep(step, StepCall::Entry, [&] {
        step->Activate();
        step->FillList(*mainList);
    });
    if (ran) {
        ProcessWaitingMessages();
        context.AddLogEntry(QStringLiteral("Starting Step %1: %2").arg(context.currentStep).arg(step->name));
        ran = CallStep(step, StepCall::Entry, [&] { started = step->Start(); });
    }
    SetStartBusy(false);
    if (!ran)
        return false; // the window stays, with Exit as the way out
    if (!started)
        done(QDialog::Rejected);
    return started;
}

bool DMain::CallStep(ProcStep* step, StepCall kind, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (...) {
        const QString error = CaughtExceptionText();
        if (kind != StepCall::Action && stepFailed)
            return false; // a failed step has been reported once
        QString text = QStringLiteral("The step \"%1\" stopped with an error:\n%2")
                           .arg(step ? step->name : QString(), error);
        if (kind != StepCall::Action) {
            stepFailed = true;
            text += QStringLiteral("\nExit the process and launch it again.");
            EnableActionButtons(startRunning == 0);
        }
        if (kind == StepCall::Paint)
            QTimer::singleShot(
                0, this, [this, text] { context.ShowMessage(text, QMessageBox::Ok, QMessageBox::Warning); });
        else
            context.ShowMessage(text, QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
}

void DMain::NextStep() {
    if (finished)
        return;
    const int count = context.steps.GetSize();
    if (context.currentStep >= 0 && context.currentStep < count) {
        if (ProcStep* step = context.steps.GetAt(context.currentStep))
            step->status = 1;
        if (++context.currentStep >= count) {
            context.currentStep = count - 1;
            planFinished = true;
        }
    }
    EnableActionButtons(false);
    {
        BusyCursor busy;
        UpdatePlanDisplay();
    }
    EnableActionButtons(true);
    if (planFinished)
        done(QDialog::Accepted);
    else
        StartCurrentStep();
}

void DMain::UpdatePlanDisplay() {
    const int count = context.steps.GetSize();
    for (int i = 0; i < planSlots; ++i) {
        ProcStep* step = i < count ? StepAt(i) : nullptr;
        planLabels[i]->setHidden(!step);
        planIcons[i]->setHidden(!step);
        if (!step)
            continue;
        const bool current = i == context.currentStep;
        planLabels[i]->setText(step->name);
        planIcons[i]->setPixmap(current ? currentBitmap : (step->status == 1 ? doneBitmap : pendingBitmap));
        const bool enabled = current || step->status != 0;
        planLabels[i]->setEnabled(enabled);
        planIcons[i]->setEnabled(enabled);
    }
    imlGroup->setHidden(context.toolReValueMode);
    toolGroup->setHidden(context.toolReValueMode);
}

void DMain::ShowStepPanel(QWidget* panel) {
    if (stepPanel && stepPanel != panel) {
        // Later, in case the old panel is still in one of its own handlers.
        stepPanel->hide();
        stepPanel->deleteLater();
    }
    stepPanel = panel;
    videoPane->setHidden(panel != nullptr);
    if (!panel)
        return;
    panel->setParent(this);
    panel->setGeometry(videoPane->geometry());
    panel->show();
    panel->raise();
}

DMain::PlanIcon DMain::PlanRowIcon(int row) const {
    if (row < 0 || row >= planSlots || planIcons[row]->isHidden())
        return PlanIcon::None;
    const qint64 key = planIcons[row]->pixmap().cacheKey();
    if (key == currentBitmap.cacheKey())
        return PlanIcon::Current;
    if (key == doneBitmap.cacheKey())
        return PlanIcon::Done;
    return PlanIcon::Pending;
}

void DMain::UpdateActionButtons() {
    ProcStep* step = context.CurrentStep();
    bool (ProcStep::*captions[4])(QString&) = {&ProcStep::GetAction1Caption, &ProcStep::GetAction2Caption,
                                               &ProcStep::GetAction3Caption, &ProcStep::GetAction4Caption};
    for (int i = 0; i < 4; ++i) {
        QString caption;
        bool shown = false;
        if (step)
            CallStep(step, StepCall::Entry, [&] { shown = (step->*captions[i])(caption); });
        if (shown)
            actionButtons[i]->setText(caption);
        actionButtons[i]->setHidden(!shown);
    }
    overrideBanner->setText(OverrideActive() ? QStringLiteral("TOLERANCE OVERRIDDEN.  Revalue tool soon.")
                                             : QString());
    // The note takes the banner's row up to Action 4, or to the list's edge while that is hidden.
    const QRect row = Units(221, 302, actionButtons[3]->isHidden() ? 300 : 203, 8);
    PlaceLine(stepNote, row);
    stepNote->setHidden(!overrideBanner->text().isEmpty());
}

void DMain::ShowRowNote() {
    const ProcStep* step = context.CurrentStep();
    stepNote->setText(step && !stepFailed ? step->RowNote(mainList->GetSelectedRow()) : QString());
}

bool DMain::OverrideActive() const {
    const ProcLocate* locate = context.StepAs<ProcLocate>(context.imlLocateStep);
    return locate && locate->overrideActive;
}

void DMain::EnableActionButtons(bool enable) {
    // While a step's Start or an action runs (a pass waiting on the instrument) nothing is enabled
    // again except what the step keeps: a Stop pressed inside a pass must not wake the rest.
    enable = enable && startRunning == 0 && actionsRunning == 0;
    ProcStep* step = context.CurrentStep();
    for (int n = 1; n <= 3; ++n) {
        QPushButton* button = actionButtons[n - 1];
        if (button->isHidden())
            continue;
        // A failed step offers no action: it would go on from a state nobody knows.
        bool keep = false;
        if (step && !stepFailed)
            CallStep(step, StepCall::Entry, [&] { keep = step->KeepActionEnabled(n); });
        button->setEnabled(!stepFailed && (keep || enable));
    }
    if (stepFailed)
        actionButtons[3]->setEnabled(false);
    if (!exitButton->isHidden())
        exitButton->setEnabled(enable);
    if (!mainList->isHidden())
        mainList->setEnabled(enable);
}

void DMain::SetStartBusy(bool busy) {
    if (busy) {
        ++startRunning;
        EnableActionButtons(false);
        actionButtons[3]->setEnabled(false);
    } else if (--startRunning == 0) {
        EnableActionButtons(true);
        actionButtons[3]->setEnabled(!stepFailed);
    }
}

void DMain::OnAction(int action) {
    if (finished || action < 1 || action > 4)
        return;
    ProcStep* step = context.CurrentStep();
    if (!step)
        return;
    // Inside a running pass only an action the step keeps usable (Stop) may run: a second pass
    // must never start while one waits.
    if ((startRunning > 0 || actionsRunning > 0) && !(action < 4 && step->KeepActionEnabled(action)))
        return;
    EnableActionButtons(false);
    // Action 4 too: the actions let waiting messages through, and an override pressed meanwhile
    // would start a second evaluation inside the running one.
    actionButtons[3]->setEnabled(false);
    ++actionsRunning;
    CallStep(step, StepCall::Action, [&] {
        BusyCursor busy; // gone before an error is shown
        step->OnAction(action);
    });
    --actionsRunning;
    EnableActionButtons(true);
    actionButtons[3]->setEnabled(startRunning == 0 && actionsRunning == 0 && !stepFailed);
}

void DMain::LogText(const QString& text) {
    if (!text.isEmpty())
        context.AddLogEntry(text);
}

void DMain::done(int result) {
    if (finished)
        return;
    finished = true;
    startTimer->stop();
    ReleaseInstrument();
    QDialog::done(result);
}

void DMain::reject() {
    if (!exitButton->isEnabled())
        return;
    done(QDialog::Rejected);
}

void DMain::ReleaseInstrument() {
    if (instrumentReleased)
        return;
    instrumentReleased = true;
    if (context.radar)
        context.radar->StopVideo();
    if (context.statusWindow == this)
        context.statusWindow = nullptr;
    if (context.radar)
        context.radar->Disconnect();
}

void DMain::mousePressEvent(QMouseEvent* event) {
    ForwardToVideoPane(event);
    QDialog::mousePressEvent(event);
}

void DMain::mouseReleaseEvent(QMouseEvent* event) {
    ForwardToVideoPane(event);
    QDialog::mouseReleaseEvent(event);
}

void DMain::ForwardToVideoPane(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!videoPane || !videoPane->geometry().contains(point))
        return;
    // The pane, or the driver's picture inside it where there is one, takes the click at the
    // same spot in its own coordinates.
    const QPointF local = event->position() - QPointF(videoPane->pos());
    QWidget* target = videoPane->childAt(local.toPoint());
    if (!target)
        target = videoPane;
    const QPointF targetLocal = local - QPointF(target->mapTo(videoPane, QPoint(0, 0)));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(event->type(), targetLocal, event->globalPosition(),
                                                event->button(), event->buttons(), event->modifiers()));
}
