/*
 * Holds faults in the order they were added, each under an id that is not reused, so that finding
 * a fault and spending it can happen at different times. Find notes the id of a match, Spend looks
 * it up again later, and an id whose entry has gone meanwhile is passed over. DropNow and
 * CountMeasurement run on a fault's own countdown instead.
 */
#include "SimFaultBook.h"

#include <algorithm>

SimFaultBook::SimFaultBook(const std::vector<SimFault>& faults) {
    for (const SimFault& f : faults)
        Add(f);
}

std::vector<SimFault> SimFaultBook::Faults() const {
    std::vector<SimFault> out;
    for (const Entry& e : entries)
        out.push_back(e.fault);
    return out;
}

void SimFaultBook::Add(const SimFault& fault) {
    entries.push_back({nextId++, fault});
}

std::optional<SimFault> SimFaultBook::Find(SimFault::Kind kind, const Applies& applies,
                                           SimFaultUses& uses) const {
    for (const Entry& e : entries)
        if (e.fault.kind == kind && applies(e.fault)) {
            uses.push_back(e.id);
            return e.fault;
        }
    return std::nullopt;
}

std::optional<SimFault> SimFaultBook::Take(SimFault::Kind kind, const Applies& applies) {
    SimFaultUses uses;
    std::optional<SimFault> found = Find(kind, applies, uses);
    Spend(uses);
    return found;
}

void SimFaultBook::Spend(const SimFaultUses& uses) {
    for (quint64 id : uses) {
        const auto it =
            std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
        // A fault starting at times 2 survives one spend and goes at the second; one at 0 or below
        // is not used up here.
        if (it != entries.end() && it->fault.times > 0 && --it->fault.times == 0)
            entries.erase(it);
    }
}

bool SimFaultBook::DropNow() {
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->fault.kind == SimFault::Kind::DropConnection) {
            // The old value is tested: after 2 lets two requests through and drops the third.
            if (it->fault.after-- > 0)
                return false;
            entries.erase(it);
            return true;
        }
    return false;
}

std::vector<SimFault> SimFaultBook::CountMeasurement(const QString& ball) {
    std::vector<SimFault> due;
    for (auto it = entries.begin(); it != entries.end();) {
        SimFault& f = it->fault;
        const bool counts =
            f.kind == SimFault::Kind::Drift || (f.kind == SimFault::Kind::BallMoved && !ball.isEmpty() &&
                                                f.ball.compare(ball, Qt::CaseInsensitive) == 0);
        // The new value is tested, unlike in DropNow: after 3 falls due on the third measurement.
        if (counts && --f.after <= 0) {
            due.push_back(f);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}
