#pragma once
// A checklist before a measurement phase: the operator signs each instruction on its own in the
// "Signature" dialog; the step finishes by itself when the last one is signed. The thickness
// plan's instructions come from the settings (by job type and phase), the revaluation plan's are
// fixed.

#include "process/ProcStep.h"

class ProcCheckList : public ProcStep {
public:
    struct CheckItem {
        QString text;
        bool checked = false;
    };

    explicit ProcCheckList(ActionWrapper& context);

    ZELObArray<CheckItem> items;

    bool LoadData(QStringList& errors) override;
    bool Start() override;
    void OnAction(int action) override;
    void FillList(MainList& list) override;
    bool GetAction1Caption(QString& caption) override;

    bool AllChecked() const;

private:
    void SignOff(int row);
};
