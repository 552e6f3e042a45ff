#pragma once
// A pulled cable in every measuring step of a job: once in each locate, scan and drift check of
// the thickness plan, a little way into the step, the simulator closes the station's connection
// unanswered. The station must name the loss, the operator reconnects (the walkthrough's runner
// presses Connect on the connection dialog with the address it offers) and the step goes on.

#include <QObject>
#include <functional>
#include <set>

class ActionWrapper;
class SimControl;

class ConnectionDropper : public QObject {
public:
    using Say = std::function<void(const QString& line)>;
    ConnectionDropper(ActionWrapper& context, SimControl& sim, Say say);

    int Drops() const { return static_cast<int>(dropped.size()); }

private:
    void timerEvent(QTimerEvent*) override;
    // True when the step at `index` is far enough in for its drop.
    bool DueIn(int index) const;

    ActionWrapper& context;
    SimControl& sim;
    Say say;
    std::set<int> dropped; // plan indices of the steps that had theirs
};
