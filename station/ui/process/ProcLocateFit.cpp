// Judging the locate and acting on the verdict: the automatic measuring before it, the accepted
// locate's files, and the tolerance override.
#include "job/OverrideCount.h"
#include "locate/LocateFiles.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/ProcLocate.h"
#include "settings/QueltSettings.h"
#include "widgets/DOverride.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QDate>

// With `afterOverrideOrFailure` the balls at hand are judged as they are. Otherwise two automatic
// passes run first, with a refit between them, and the verdict then decides whether the process
// moves on or the operator is prompted again.
void ProcLocate::EvaluateFit(bool afterOverrideOrFailure) {
    autoMode = false;
    if (!afterOverrideOrFailure) {
        // A Cancel left over from an earlier wait would otherwise be taken as a stop of this pass.
        StopNow = false;
        const bool accepted = AutoMeasure();
        if (StopNow)
            return StoppedByOperator();
        // The flip test did not pass, so AutoMeasure measured nothing. The operator has already
        // been told, and there is nothing new to judge.
        if (context.flipTestPending)
            return;
        // Without a newly accepted ball the transform would not change, so the refit is skipped.
        if (accepted)
            ComputeFit();
        AutoMeasure(); // aims with the refined transform; failed balls are tried again
        if (StopNow)
            return StoppedByOperator();
        // Guards the automatic path only; after an override or a failed manual ball, too few balls
        // come back as a verdict instead.
        if (points.measuredCount() < 3) {
            context.ShowMessage(QStringLiteral("Unable to measure the required 3 points."), QMessageBox::Ok,
                                QMessageBox::Warning);
            UpdatePrompt(true);
            return;
        }
    }

    const LocateVerdict verdict = Evaluate(*context.settings, reValueStep, &context);
    DMain* window = Window();
    switch (verdict.outcome) {
    case LocateVerdict::Outcome::TooFewMeasured:
        UpdatePrompt(true);
        return;
    // Goes on without AcceptLocate: no locate files are written and the context's transform stays
    // as it was.
    case LocateVerdict::Outcome::AllMeasured:
        if (window)
            window->NextStep();
        return;
    case LocateVerdict::Outcome::NotSolved:
        RefreshList();
        context.ShowMessage(verdict.refusal, QMessageBox::Ok, QMessageBox::Warning);
        UpdatePrompt(true);
        return;
    case LocateVerdict::Outcome::Rejected:
        // The verdict may have changed whether an override is offered, and that button's caption
        // depends on it.
        if (window)
            window->UpdateActionButtons();
        UpdatePrompt(true);
        RefreshList();
        return;
    case LocateVerdict::Outcome::Accepted:
        AcceptLocate(verdict);
        return;
    }
}

// A Cancel ends automatic measuring after the current ball and nothing is judged; the operator
// measures on by hand (or with "Auto Mode").
void ProcLocate::StoppedByOperator() {
    context.AddLogEntry(QStringLiteral("Tooling ball measuring stopped by the operator."));
    RefreshList();
    UpdatePrompt(true);
    // EvaluateFit has already left auto mode when a pass is cancelled, so the manual buttons have
    // to reappear.
    if (DMain* window = Window())
        window->UpdateActionButtons();
}

void ProcLocate::AcceptLocate(const LocateVerdict& verdict) {
    if (verdict.missed > 0) {
        const auto answer = context.ShowMessage(
            QStringLiteral("Missed %1 tooling balls.  Results within acceptable limits.  Proceed?")
                .arg(verdict.missed),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        // Declining leaves the step open with nothing saved: no files, no override count, and the
        // context's transform unchanged.
        if (answer != QMessageBox::Yes) {
            context.AddLogEntry(
                QStringLiteral("User decided not to proceed automatically since tooling balls were missed."));
            UpdatePrompt(true);
            return; // the operator may measure the missed balls
        }
    }
    const JobPaths paths = context.Paths();
    QStringList failures;
    if (overrideActive) {
        context.AddLogEntry(QStringLiteral("User OVERRODE the tolerance restrictions"));
        // The count is the safety counter that limits overrides per tool: a lost write must be seen.
        if (!WriteOverrideCount(paths.overrideCountFile(), &context))
            failures
                << QStringLiteral("Override count could not be saved to %1").arg(paths.overrideCountFile());
    }
    // Failures are collected rather than returned on, so one lost file neither prevents the next
    // write nor hides its message.
    failures << SaveAcceptedLocate(*this, paths, imlPhase, reValueStep, QDate::currentDate(), &context,
                                   &savedBallFile);
    // Publishes the transform to the other steps. It is set even when a file could not be written.
    context.instrumentToPart = locateTransform;
    // The locate stands; what could not be recorded is named so that it can be recovered.
    if (!failures.isEmpty())
        context.ShowMessage(failures.join(QLatin1Char('\n')), QMessageBox::Ok, QMessageBox::Warning);
    // Comes last because the following step may read the context's transform, this step's balls
    // and its override flag as soon as it is activated.
    if (DMain* window = Window())
        window->NextStep();
}

void ProcLocate::OverrideTolerances() {
    const JobPaths paths = context.Paths();
    // With a limit of 1, a stored count of 0 lets the request through and 1 refuses it. The count
    // is only read here and written in AcceptLocate, so a cancelled dialog or a refused badge uses
    // nothing up.
    if (ReadOverrideCount(paths.overrideCountFile()) >= context.settings->overrideCountLimit) {
        context.AddLogEntry(
            QStringLiteral("Tool override request denied.  This tool has already been overridden."));
        ModalRunner::Instance().MessageBox(
            QStringLiteral("This tool has already been overridden.  It must be re-valued."), QMessageBox::Ok,
            QMessageBox::Warning);
        // Withdraws the offer, so the refreshed buttons no longer show the override.
        overrideOffered = false;
        if (DMain* window = Window())
            window->UpdateActionButtons();
        return;
    }
    DOverride dialog(&context, Window());
    if (ModalRunner::Instance().RunModal(dialog) != QDialog::Accepted) {
        context.AddLogEntry(QStringLiteral("Tolerance override process CANCELLED!"));
        return;
    }
    // Authorized has already shown the reason for a refusal, and no state has been changed yet.
    if (!Authorized(dialog.badgeNumber))
        return;
    context.AddLogEntry(QStringLiteral("Tolerance OVERRIDDEN! User: %1, Badge %2")
                            .arg(dialog.operatorName, dialog.badgeNumber));
    // Must be set before EvaluateFit below: AcceptLocate reads it to decide whether this locate
    // counts as an override.
    overrideActive = true;
    if (DMain* window = Window())
        window->UpdateActionButtons(); // the banner
    RestoreMeasuredBalls();
    // Passing true skips the flip test and the automatic passes, so the override applies to the
    // balls already measured.
    EvaluateFit(true);
}

bool ProcLocate::Authorized(const QString& badge) {
    const QString list = context.Paths().overrideAuthorizationsFile();
    // No configured list means the badge is accepted and the log says it was not checked. A
    // configured list that cannot be read refuses every badge.
    switch (CheckOverrideBadge(list, badge)) {
    case OverrideAuthorization::NoList:
        context.AddLogEntry(
            QStringLiteral("No override authorization list is configured (%1); badge %2 is not checked.")
                .arg(list, badge));
        return true;
    case OverrideAuthorization::Listed:
        context.AddLogEntry(QStringLiteral("Badge %1 is on the override authorization list.").arg(badge));
        return true;
    case OverrideAuthorization::NotListed:
        context.ShowMessage(QStringLiteral("Badge %1 is not authorized to override tolerances.").arg(badge),
                            QMessageBox::Ok, QMessageBox::Warning);
        return false;
    case OverrideAuthorization::Unreadable:
        context.ShowMessage(
            QStringLiteral(
                "The override authorization list %1 could not be read.  No badge may override tolerances.")
                .arg(list),
            QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Reached only by a value outside the four cases, which is refused.
    return false;
}
