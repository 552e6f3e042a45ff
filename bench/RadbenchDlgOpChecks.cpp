// The instrument's operational checks: the manual forms only report success, the automatic forms
// also fill a result record whose text form goes to the log line by line.

#include "InputCtrlLocker.h"
#include "RadbenchDlg.h"

#include <QComboBox>
#include <QPushButton>

// Handlers for the instrument checks, each run from its own form entry. A handler takes a lock,
// makes one blocking call on the shared radar and passes the outcome to a common logger. The
// manual handlers pass an empty line list, while the automatic ones pass the text of a result
// record that the call has filled. The two LO separation handlers first translate the chosen list
// position into a region through one map, so both region lists must keep the same order of
// entries.
bool CRadbenchDlg::ChosenRegion(int listId, int& region) {
    // With nothing selected, currentIndex() is -1, which goes through the same lookup as any other
    // position; a position without an entry leaves region untouched.
    const auto it = regionOfPosition.find(Combo(listId)->currentIndex());
    if (it == regionOfPosition.end()) {
        Log(QStringLiteral("ERROR: invalid region chosen"));
        return false;
    }
    region = it->second;
    return true;
}

// The detail lines are logged only after a success; on failure they are dropped, although the
// automatic handlers have already built them.
void CRadbenchDlg::LogOpCheckResult(bool ok, const QString& success, const QString& failure,
                                    const QStringList& lines) {
    if (!ok) {
        Log(failure);
        return;
    }
    Log(success);
    for (const QString& line : lines)
        Log(line);
}

void CRadbenchDlg::OnManualLinearization() {
    // The lock is a named local, so it lasts until the handler returns and covers both the check
    // and its logging.
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    LogOpCheckResult(radar.OpCheckLinearization(), QStringLiteral("linearization succeeded"),
                     QStringLiteral("ERROR: linearization failed"), {});
}

void CRadbenchDlg::OnManualFlipTest() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    LogOpCheckResult(radar.OpCheckFlipTest(), QStringLiteral("flip test succeeded"),
                     QStringLiteral("ERROR: flip test failed"), {});
}

void CRadbenchDlg::OnManualSelfTest() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    LogOpCheckResult(radar.OpCheckSelfTest(), QStringLiteral("self test succeeded"),
                     QStringLiteral("ERROR: self test failed"), {});
}

void CRadbenchDlg::OnManualStareTest() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    LogOpCheckResult(radar.OpCheckStareTest(), QStringLiteral("stare test succeeded"),
                     QStringLiteral("ERROR: stare test failed"), {});
}

void CRadbenchDlg::OnManualLOSeparation() {
    int region = 0;
    // The region is resolved before the lock is taken, so a bad choice ends here with only the log
    // entry and no call to the instrument.
    if (!ChosenRegion(IDC_MAN_REGION, region))
        return;
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    LogOpCheckResult(radar.OpCheckLOSeparation(region), QStringLiteral("LO Sep succeeded"),
                     QStringLiteral("ERROR: LO Sep failed"), {});
}

void CRadbenchDlg::OnManualFullComp() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    LogOpCheckResult(radar.OpCheckFullComp(), QStringLiteral("full comp succeeded"),
                     QStringLiteral("ERROR: full comp failed"), {});
}

void CRadbenchDlg::OnAutoLinearization() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    CRadar::OpCheckLinearizationResults results;
    // The check needs its own statement: C++ leaves the order of argument evaluation open, so
    // inside the logging call ToLines() could run before results is filled.
    const bool ok = radar.OpCheckLinearization(1, results);
    LogOpCheckResult(ok, QStringLiteral("linearization succeeded"),
                     QStringLiteral("ERROR: linearization failed"), results.ToLines());
}

void CRadbenchDlg::OnAutoFlipTest() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    CRadar::OpCheckFlipTestResults results;
    const bool ok = radar.OpCheckFlipTest(1, results);
    LogOpCheckResult(ok, QStringLiteral("flip test succeeded"), QStringLiteral("ERROR: flip test failed"),
                     results.ToLines());
}

void CRadbenchDlg::OnAutoSelfTest() {
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    CRadar::OpCheckSelfTestResults results;
    const bool ok = radar.OpCheckSelfTest(1, results);
    LogOpCheckResult(ok, QStringLiteral("self-test succeeded"), QStringLiteral("ERROR: self-test failed"),
                     results.ToLines());
}

void CRadbenchDlg::OnAutoLOSeparation() {
    int region = 0;
    if (!ChosenRegion(IDC_AUTO_REGION, region))
        return;
    InputCtrlLocker lock(this, {Button(IDC_STOP)});
    CRadar::OpCheckLOSeparationResults results;
    const bool ok = radar.OpCheckLOSeparation(region, 1, results);
    LogOpCheckResult(ok, QStringLiteral("LO Sep succeeded"), QStringLiteral("ERROR: LO Sep failed"),
                     results.ToLines());
}
