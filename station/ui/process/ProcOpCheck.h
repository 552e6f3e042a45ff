#pragma once
// "Laser Radar Operational Checks": the instrument's linearization check, then its self test,
// without operator input. An instrument that fails either ends the process (Start returns false);
// the operator launches again. The plan builder gives the step its name and its two columns.

#include "process/ProcStep.h"

class ProcOpCheck : public ProcStep {
public:
    explicit ProcOpCheck(ActionWrapper& context);

    QString linearizationRow = QStringLiteral("Linearization");
    QString selfTestRow = QStringLiteral("Self Test");
    bool linearizationPassed = false; // in the last run of Start
    bool selfTestPassed = false;

    bool Start() override;
    void FillList(MainList& list) override;

private:
    bool RunLinearization();
    bool RunSelfTest();
    bool Stopped(); // a Cancel on the checks' window: logged, and the process ends
    void Refresh();
    // Logs and shows the failure text: the headline lines, an empty line, the check's lines.
    void ReportFailure(const QString& headline, const QStringList& checkLines);
};
