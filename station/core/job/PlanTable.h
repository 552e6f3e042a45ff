#pragma once
// The two process plans as tables: the kind of each step, its caption and phase flags, its list
// columns where the plan gives them, and the plan indices that others keep (the context's
// `toolPhaseStart`, `imlLocateStep`, `imlScanStep`; the revaluation's step indices). The station
// builds one step object per row (BuildProcessPlan); nothing here needs a window.
//
// A new step joins a plan as one row in PlanTable.cpp: its kind (and the station's case that
// creates it), its caption, its flags, and the mark of an index that someone keeps. Indices are
// never written as numbers: they follow from the row order.

#include <QString>
#include <vector>

// Which step class a row becomes.
enum class StepKind { OpCheck, CheckList, Locate, Scan, Drift, Results, ToolReValResults };

// A plan index kept outside the plan.
enum class PlanMark {
    None,
    ImlLocate,      // context `imlLocateStep`
    ImlScan,        // context `imlScanStep`
    ToolPhaseStart, // context `toolPhaseStart`: the first step of the tool phase
    ToolLocate,     // the tool phase's locate, whose balls its drift check measures again
    ToolScan,       // the tool phase's scan, which the thickness analysis pairs with the IML scan
    ReValChecklist, // revaluation `checklistStep`
    ReValBalls,     // revaluation `ballStep`
    ReValBracket,   // revaluation `bracketStep`
    ReValSurface,   // revaluation `surfaceStep`
};

struct PlanColumn {
    QString caption;
    int format = 0; // 0 left, 1 right, 2 centred
    int width = 100;
};

struct PlanRow {
    StepKind kind;
    QString name;
    bool imlPhase = false;    // IML phase of the thickness plan, or a revaluation step
    bool reValueStep = false; // a step of the revaluation plan (all but its operational checks)
    PlanMark mark = PlanMark::None;
    std::vector<PlanColumn> columns = {}; // given by the plan; steps that define their own have none here
    bool startsFromFit = false;           // a locate that starts from the transform an earlier locate found
    bool measureOnly = false;             // a locate whose points are measured, never fitted
    // The row this step works with: a tool scan's IML scan (`imlScanIndex`), a drift check's locate
    // (`locateIndex`).
    PlanMark refersTo = PlanMark::None;
    // The scan a drift check guards (`scanIndex`): it writes its files once the check passed.
    PlanMark guards = PlanMark::None;
};

// The process window has a row for at most this many steps.
constexpr int kMaxPlanSteps = 10;

// The rows of the thickness plan (false) or of the tool revaluation plan (true), in order.
const std::vector<PlanRow>& PlanRows(bool toolReValuePlan);
// The index of the row carrying `mark`; -1 when the plan has none.
int PlanIndex(const std::vector<PlanRow>& rows, PlanMark mark);
