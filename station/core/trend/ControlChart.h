#pragma once
// An individuals control chart of one series (a group's value per serial, in serial order) and the
// usual rules that say the process has changed:
//  - Beyond: one value more than three sigma from the centre line;
//  - Run: kRunLength values in a row on one side of the centre line;
//  - Trend: kTrendLength values in a row each higher (or each lower) than the one before.
// The centre line and sigma come from a baseline: the series' first kBaselineSerials values unless
// a range is given. Sigma is the larger of two estimates from the baseline: its average moving
// range over d2 = 1.128 (the individuals chart's estimate, which a slow drift inside the baseline
// inflates little) and its standard deviation. Twenty values estimate either loosely, and limits
// from an estimate that came out low would call a stable process out of control again and again.
// A value on the centre line breaks a run.
//
// A rule signals at the value that completes its pattern; a pattern that goes on (an eleventh
// value in a run of ten) signals again at each further value, so the first signalling value says
// when the change was seen and the rest mark it on the chart.
//
// A stable series still signals now and then: the baseline's centre and sigma are themselves
// uncertain, and three rules watch every value, so nine in ten stable series of 300 values signal
// somewhere (bench_trend measures it). A change of the process keeps signalling, a false alarm does not: a
// series is out of control only from where kSustainedValues of kSustainedWindow values in a row signal, one
// of them beyond the limits (a centre line a little off makes long runs on one side, but no value beyond
// three sigma).

#include <span>
#include <vector>

struct ControlLimits {
    double centre = 0.0;
    double sigma = 0.0;
    double Lower() const { return centre - 3.0 * sigma; }
    double Upper() const { return centre + 3.0 * sigma; }
    bool Valid() const { return sigma > 0.0; }
};

enum class ControlRule { Beyond, Run, Trend };

struct ControlSignal {
    int index = 0; // into the series
    ControlRule rule = ControlRule::Beyond;
};

struct BaselineRange {
    int first = 0;  // index of the first baseline value
    int count = 20; // number of baseline values (fewer when the series is shorter)
};

class ControlChart {
public:
    static constexpr int kBaselineSerials = 20;
    static constexpr int kRunLength = 9;
    static constexpr int kTrendLength = 6;

    // Limits of the baseline values; invalid (sigma 0) with fewer than two or no moving range.
    static ControlLimits Limits(std::span<const double> series, BaselineRange baseline = {});
    // Every signal of the three rules in the order of the series' values (at one value, Beyond
    // before Run before Trend). None with invalid limits.
    static std::vector<ControlSignal> Signals(std::span<const double> series, const ControlLimits& limits);

    static constexpr int kSustainedValues = 10;
    static constexpr int kSustainedWindow = 12;
    // The index of the first signalling value of the first sustained stretch; -1 when there is none.
    static int SustainedFrom(const std::vector<ControlSignal>& alarms);

    static const char* RuleName(ControlRule rule); // "beyond 3 sigma", "run of 9", "trend of 6"
};
