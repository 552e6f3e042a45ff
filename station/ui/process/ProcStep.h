#pragma once
// Base of every process step. The process window drives a step through its eleven operations;
// a step reaches the context (and through it the running process window) by reference.

#include "job/JobPaths.h"
#include "measure/BallObserver.h"
#include "zel/ZelObArray.h"

#include <QColor>
#include <QString>
#include <QStringList>

class ActionWrapper;
class Instrument;
class DMain;
class MainList;

// The text of the exception being handled, for the operator: what() of a standard exception,
// else a fixed text. Call it only inside a catch block.
QString CaughtExceptionText();

class ProcStep {
public:
    struct ListColumn {
        QString caption;
        int format = 0;     // 0 left, 1 right, 2 centred
        int width = 100;    // the least width: the column grows to fit its texts
        bool wraps = false; // long cells wrap onto taller rows instead of widening the column
    };

    explicit ProcStep(ActionWrapper& context);
    virtual ~ProcStep();
    ProcStep(const ProcStep&) = delete;
    ProcStep& operator=(const ProcStep&) = delete;

    QString name;
    int status = 0;        // 0 not done, 1 done
    bool imlPhase = false; // IML phase of the thickness plan, or the revaluation plan
    bool reValueStep = false;
    JobPhase Phase() const {
        return reValueStep ? JobPhase::ReVal : (imlPhase ? JobPhase::Iml : JobPhase::Tool);
    }
    // Balls measured again where a locate left them (a drift check, the locate's check after a
    // reconnect): the drift quality threshold, the locate's ball size, this phase's journal.
    BallRun DriftBallRun(Instrument& instrument, BallObserver* observer = nullptr) const;
    ZELObArray<ListColumn> columns;

    void AddColumn(const QString& caption, int format, int width, bool wraps = false);

    // 1: read input files before the window opens; append a line per problem; false stops the launch.
    virtual bool LoadData(QStringList& errors);
    // 2: the step becomes current (after the list columns were rebuilt, before FillList).
    virtual bool Activate();
    // 3: the step's automatic work; may finish the step by calling the window's NextStep.
    //    False is fatal: the process window closes as if Exit was clicked.
    virtual bool Start();
    // 4: Action button 1 to 4 clicked. Default: 1 goes to the next step, 2 to 4 do nothing.
    virtual void OnAction(int action);
    // 5: (re)fill the window's list. Default: an empty list.
    virtual void FillList(MainList& list);
    // 6-9: true shows the button with the caption. Default: "Next Step" for 1, no others.
    virtual bool GetAction1Caption(QString& caption);
    virtual bool GetAction2Caption(QString& caption);
    virtual bool GetAction3Caption(QString& caption);
    virtual bool GetAction4Caption(QString& caption);
    // 10: true paints `row` with `background`. Asked when the row is painted.
    virtual bool GetRowColor(int row, QColor& background);
    // 11: true keeps action 1 to 3 enabled while the window is busy.
    virtual bool KeepActionEnabled(int action);
    // Why list row `row` stands out, for the operator: the window shows it while the row is
    // selected and as the row's tooltip. Default: nothing.
    virtual QString RowNote(int row) const;
    // The drift check that guards this step passed: the step writes what waited for it, its files
    // named for `date` (one date for the phase). False when something was not written. Default:
    // nothing waits.
    virtual bool GuardPassed(const QString& date);

protected:
    // The running process window, or null when none is open.
    DMain* Window() const;
    // Selects `row` of the window's list, scrolls it into view and lets waiting messages run.
    void SelectRow(int row);
    // Fills the window's list anew from this step (FillList).
    void RefreshList();
    ActionWrapper& context;
};
