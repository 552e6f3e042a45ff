/*
 * Settles what a launch does with a scan journal left by an earlier run. FindPhaseJournal picks
 * the phase from the job state and reads its journal, and AskToContinue turns that into a choice.
 * TakeUpJournal then serves a scan that is continued, SetJournalOfInterruptedRunAside one that
 * starts again. The same PhaseJournal goes through these steps unchanged, so they all work on one
 * reading of the file.
 */
#include "process/ScanContinuation.h"

#include "job/JobState.h"
#include "job/PhaseRecord.h"
#include "process/ActionWrapper.h"
#include "process/ProcScan.h"
#include "zel/ZelText.h"

#include <QFileInfo>

PhaseJournal FindPhaseJournal(ActionWrapper& context, const JobState& state) {
    if (state.imlCompleteToolPending && QFileInfo::exists(context.JournalPath(JobPhase::Iml))) {
        context.AddLogEntry(
            QStringLiteral("The IML phase is complete; its scan journal is no longer needed."));
        SetJournalAside(context.JournalPath(JobPhase::Iml), StringHelper::GetFilenameCompatibleDateAndTime(),
                        &context);
    }
    PhaseJournal journal;
    journal.phase = state.imlCompleteToolPending ? JobPhase::Tool : JobPhase::Iml;
    journal.path = context.JournalPath(journal.phase);
    journal.contents = ReadScanJournal(journal.path);
    return journal;
}

JournalChoice AskToContinue(ActionWrapper& context, const PhaseJournal& journal) {
    // An unreadable journal and one without points are treated alike: no question is asked.
    if (!journal.contents.read || journal.contents.points.empty())
        return JournalChoice::None;
    const QString phase = JobPaths::PhaseText(journal.phase);
    const auto answer = context.ShowMessage(
        QStringLiteral(
            "%1.\n\nContinue this scan?  The instrument is located again, then only the points not yet "
            "measured are measured.\nNo starts the %2 phase again from its beginning; the journal "
            "and any files of the interrupted run are kept under names beginning \"Set aside\".")
            .arg(JournalSummary(journal.contents), phase),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
    switch (answer) {
    case QMessageBox::Yes:
        context.AddLogEntry(QStringLiteral("Continuing the %1 scan from its journal: %2")
                                .arg(phase, QDir::toNativeSeparators(journal.path)));
        return JournalChoice::Continue;
    case QMessageBox::No:
        context.AddLogEntry(
            QStringLiteral("The %1 phase starts again; its scan journal is set aside.").arg(phase));
        return JournalChoice::StartAgain;
    // Covers Cancel and any other answer, so only an explicit Yes or No leads to Continue or
    // StartAgain.
    default:
        context.AddLogEntry(
            QStringLiteral("Scan journal of the %1 phase neither continued nor set aside: nothing "
                           "launched.")
                .arg(phase));
        return JournalChoice::Cancel;
    }
}

void TakeUpJournal(ActionWrapper& context, const PhaseJournal& journal) {
    ProcScan* scan = nullptr;
    // The search does not stop at the first hit, so the last scan step of the journal's phase is
    // the one used. Its drive file has to be loaded already, because the journal's points are
    // matched against scan->points.
    for (ProcStep* step : context.steps)
        if (auto* candidate = dynamic_cast<ProcScan*>(step); candidate && candidate->Phase() == journal.phase)
            scan = candidate;
    if (!scan)
        return;
    int unknown = 0;
    const int taken = TakeJournalInto(journal.contents, scan->points, &unknown);
    // measuredCount has to be brought up to date before the log line below uses it: with 120
    // points of which 45 are now measured, the line reports 75 to measure.
    scan->pass.Recount();
    QStringList lines{
        QStringLiteral("%1 scan continued from %2: %3 of %4 points taken from the journal, %5 to measure.")
            .arg(journal.phase == JobPhase::Iml ? QStringLiteral("IML") : QStringLiteral("Tool"),
                 QDir::toNativeSeparators(journal.path))
            .arg(taken)
            .arg(scan->points.GetSize())
            .arg(scan->points.GetSize() - scan->pass.measuredCount)};
    if (unknown > 0)
        lines
            << QStringLiteral("%1 journal points are not in the drive file and were left out.").arg(unknown);
    if (journal.contents.unreadRows > 0)
        lines << QStringLiteral("%1 journal rows were cut short or unreadable and were left out.")
                     .arg(journal.contents.unreadRows);
    context.AddLogEntries(lines);
}

bool SetJournalOfInterruptedRunAside(ActionWrapper& context, const PhaseJournal& journal,
                                     const QString& stamp) {
    if (!QFileInfo::exists(journal.path))
        return true;
    // SetFilesAside reports failures through this counter, so it has to start at zero; one failure
    // is enough to return false.
    int failed = 0;
    context.AddLogEntries(SetFilesAside({journal.path}, stamp, failed));
    return failed == 0;
}
