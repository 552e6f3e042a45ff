/*
 * Computes control limits from a baseline stretch of a series, then walks the whole series once
 * for the three rules, and finally looks for a stretch dense enough in signals to count as a real
 * change. The three steps chain: Limits feeds Signals, and SustainedFrom reads the alarms of
 * Signals and relies on their order by index. None of them keeps state between calls.
 */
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
    // Both ends are clamped into the series, so a range that reaches past it is shortened: first 5
    // and count 20 on 12 values uses 5 to 11.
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
    double squares = 0.0;
    for (int i = first; i < end; ++i)
        squares += (series[i] - limits.centre) * (series[i] - limits.centre);
    // For the baseline 1, 2, 3 the mean range gives 1 / 1.128 = 0.887 and the standard deviation
    // gives 1, so sigma is 1.
    limits.sigma = std::max(rangeSum / (end - first - 1) / kD2, std::sqrt(squares / (end - first - 1)));
    return limits;
}

std::vector<ControlSignal> ControlChart::Signals(std::span<const double> series,
                                                 const ControlLimits& limits) {
    std::vector<ControlSignal> alarms;
    if (!limits.Valid())
        return alarms;
    int side = 0, sideRun = 0; // values in a row on `side` (+1 above, -1 below)
    int step = 0, stepRun = 1; // values in a row moving in direction `step`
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
            // A turn starts at 2 because the value before the step belongs to the new trend as
            // well: 1, 2, 3, 4, 5, 6 signals at the sixth value.
            stepRun = (dir != 0 && dir == step) ? stepRun + 1 : (dir != 0 ? 2 : 1);
            step = dir;
            if (stepRun >= kTrendLength)
                alarms.push_back({i, ControlRule::Trend});
        }
    }
    return alarms;
}

int ControlChart::SustainedFrom(const std::vector<ControlSignal>& alarms) {
    // The signalling values, each once (one value may break several rules), and which are beyond.
    std::vector<int> values;
    std::vector<bool> beyond;
    for (const ControlSignal& a : alarms) {
        if (values.empty() || values.back() != a.index) {
            values.push_back(a.index);
            beyond.push_back(false);
        }
        if (a.rule == ControlRule::Beyond)
            beyond.back() = true;
    }
    // Slides over ten signalling values at a time. Indices 30 to 39 span 9 and fit the window; a
    // span of 12 or more does not.
    for (size_t last = kSustainedValues - 1; last < values.size(); ++last) {
        const size_t first = last + 1 - kSustainedValues;
        if (values[last] - values[first] < kSustainedWindow &&
            std::find(beyond.begin() + long(first), beyond.begin() + long(last) + 1, true) !=
                beyond.begin() + long(last) + 1)
            return values[first];
    }
    return -1;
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
