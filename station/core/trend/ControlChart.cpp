#include "trend/ControlChart.h"

#include <algorithm>
#include <cmath>

namespace {
// d2 of a moving range of two values: the expected range of two normal values in sigmas.
constexpr double kD2 = 1.128;
} // namespace

ControlLimits ControlChart::Limits(std::span<const double> series, BaselineRange baseline) {
    ControlLimits limits;
    const int n = static_cast<int>(series.size());
    const int first = std::clamp(baseline.first, 0, n);
    const int end = std::clamp(first + std::max(baseline.count, 0), first, n);
    if (end - first < 2)
        return limits;
    double sum = 0.0, rangeSum = 0.0;
    for (int i = first; i < end; ++i) {
        sum += series[i];
        if (i > first)
            rangeSum += std::fabs(series[i] - series[i - 1]);
    }
    limits.centre = sum / (end - first);
    limits.sigma = rangeSum / (end - first - 1) / kD2;
    return limits;
}

std::vector<ControlSignal> ControlChart::Signals(std::span<const double> series, const ControlLimits& limits) {
    std::vector<ControlSignal> alarms;
    if (!limits.Valid())
        return alarms;
    int side = 0, sideRun = 0;  // values in a row on `side` (+1 above, -1 below)
    int step = 0, stepRun = 1;  // values in a row moving in direction `step`
    for (int i = 0; i < static_cast<int>(series.size()); ++i) {
        const double v = series[i];
        if (v > limits.Upper() || v < limits.Lower())
            alarms.push_back({i, ControlRule::Beyond});

        const int s = v > limits.centre ? 1 : v < limits.centre ? -1 : 0;
        sideRun = (s != 0 && s == side) ? sideRun + 1 : (s != 0 ? 1 : 0);
        side = s;
        if (sideRun >= kRunLength)
            alarms.push_back({i, ControlRule::Run});

        if (i > 0) {
            const double d = v - series[i - 1];
            const int dir = d > 0 ? 1 : d < 0 ? -1 : 0;
            stepRun = (dir != 0 && dir == step) ? stepRun + 1 : (dir != 0 ? 2 : 1);
            step = dir;
            if (stepRun >= kTrendLength)
                alarms.push_back({i, ControlRule::Trend});
        }
    }
    return alarms;
}

const char* ControlChart::RuleName(ControlRule rule) {
    switch (rule) {
    case ControlRule::Beyond:
        return "beyond 3 sigma";
    case ControlRule::Run:
        return "run of 9";
    case ControlRule::Trend:
        return "trend of 6";
    }
    return "";
}
