#pragma once
// The faults active in a running instrument and when each is used up.
//
// A fault that changes a result (measureFail, lowQuality, bias, flipOutOfTolerance, opCheckFail) is
// spent when the reply carrying that result goes out: an operation stopped before it answers leaves
// the fault for the next one. Faults that act on the request itself (stall, slow, dropConnection)
// are spent when the request arrives. Counted faults (drift, ballMoved, dropConnection) count down
// each on its own.

#include "SimFault.h"

#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

// Faults whose effect a pending reply carries; spent together when it goes out.
using SimFaultUses = std::vector<quint64>;

class SimFaultBook {
public:
    explicit SimFaultBook(const std::vector<SimFault>& faults = {});

    std::vector<SimFault> Faults() const;
    int Count() const { return static_cast<int>(entries.size()); }
    void Add(const SimFault& fault);
    void Clear() { entries.clear(); }

    using Applies = std::function<bool(const SimFault&)>;
    // The first fault of `kind` that applies, noted in `uses`; nothing is spent yet.
    std::optional<SimFault> Find(SimFault::Kind kind, const Applies& applies, SimFaultUses& uses) const;
    // The same, spent at once.
    std::optional<SimFault> Take(SimFault::Kind kind, const Applies& applies);
    // One trigger of every fault in `uses` that is still active.
    void Spend(const SimFaultUses& uses);

    // An instrument request arrived: true when the connection is to be dropped instead of answering.
    bool DropNow();
    // A measurement was delivered (of the ball named `ball`, or of the surface when empty): the drift
    // and moved-ball faults whose count has run out, taken out of the book, in the order injected.
    std::vector<SimFault> CountMeasurement(const QString& ball);

private:
    struct Entry {
        quint64 id = 0;
        SimFault fault;
    };
    std::vector<Entry> entries;
    quint64 nextId = 1;
};
