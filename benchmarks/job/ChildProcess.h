#pragma once
// One child process of this program, run to its end: what it cost the system on its own (its CPU
// in the program and the system, over all its threads, and its peak resident memory, as the kernel
// counts them for that process alone) and how long it took from start to exit.

#include <QString>
#include <QStringList>
#include <map>

struct ChildCost {
    bool started = false;
    int exitCode = -1; // -1 when it did not exit normally
    double cpuSeconds = 0;
    double peakRssMb = 0;
    double wallSeconds = 0;
    double startedAt = 0; // steady clock, seconds, just before the child was started
};

// Runs this program again with `arguments`, its environment with `environment` added (or
// replaced), standard output and error into `outputFile`; waits for it to end.
ChildCost RunChild(const QStringList& arguments, const std::map<QString, QString>& environment,
                   const QString& outputFile);

// Seconds on the steady clock (the same in every process of the machine).
double SteadySeconds();
