#pragma once
// Numbers of the utility library: rigid best fit, statistics of value arrays, tolerance bands,
// rounding for print, units and a stopwatch.

#include "ZelGeometry.h"

#include <QElapsedTimer>
#include <QString>
#include <vector>

// Weighted rigid best fit (rotation and translation, no scale) that maps measured points onto
// their nominals, minimising the weighted sum of squared residuals.
//
// Call order: AddPoint for every pair, then Solve, then GetTransform / GetStatistics /
// GetResidual. A pair's weight is the mean of its three components (the axes are not weighted
// apart); a pair with weight 0 takes no part in the fit. Solve fails (returns 0 and leaves the
// transform at identity) with fewer than three weighted pairs, with weighted nominal or measured
// points that are all on one line, or with non-finite input.
class PointBestFitMatrix {
public:
    void AddPoint(const QString& name, const Vector& nominal, const Vector& measured,
                  const Vector& weight = Vector(1, 1, 1));
    void Clear();
    int GetSize() const { return static_cast<int>(pairs.size()); }

    int Solve();
    const Transform& GetTransform() const { return transform; }
    // RMS of the residual lengths and the largest residual length over the weighted pairs,
    // in the points' units. Both 0 before a successful Solve.
    void GetStatistics(double& rms, double& max) const;
    // Residual of pair i: nominal - transform * measured (zero vector before Solve).
    Vector GetResidual(int i) const;
    QString GetName(int i) const { return pairs.at(i).name; }

private:
    struct Pair {
        QString name;
        Vector nominal, measured;
        double weight;
    };
    std::vector<Pair> pairs;
    Transform transform;
    bool solved = false;
};

// A growing array of doubles with the statistics the station uses. Every statistic of an empty
// array is 0.
class DoubleArray {
public:
    void Add(double v) { values.push_back(v); }
    int GetSize() const { return static_cast<int>(values.size()); }
    double operator[](int i) const { return values.at(i); }
    void RemoveAll() { values.clear(); }

    double Average() const;
    double RMS() const;    // sqrt(sum v^2 / n)
    double AbsMax() const; // largest |v|
    // Spread of the values about zero rather than about their mean, sample form:
    // sqrt(sum v^2 / (n - 1)); 0 for fewer than two values.
    double StandardDeviationMeanZero() const;

private:
    std::vector<double> values;
};

// A band of a signed value: a lower and an upper limit, each of which can be switched off.
// A value is outside when it lies strictly beyond an active limit (a value on a limit is inside).
// The default band has both limits off and so holds every value.
class Tolerance {
public:
    Tolerance() = default;
    Tolerance(double lower, double upper)
        : lower(lower), upper(upper), lowerActive(true), upperActive(true) {}

    void SetLower(double v, bool active = true) {
        lower = v;
        lowerActive = active;
    }
    void SetUpper(double v, bool active = true) {
        upper = v;
        upperActive = active;
    }
    double GetLower() const { return lower; }
    double GetUpper() const { return upper; }
    bool IsLowerActive() const { return lowerActive; }
    bool IsUpperActive() const { return upperActive; }

    // Non-zero when `value` is outside the band (a NaN value is outside any active band).
    int IsOutsideTolerance(double value) const;

private:
    double lower = 0.0, upper = 0.0;
    bool lowerActive = false, upperActive = false;
};

// `value` rounded to `decimals` decimals, halves away from zero (2.675 gives 2.68 at 2 decimals:
// the decimal text, not the binary value, decides).
double prec(double value, int decimals);

// The value to print for `value` with `decimals` decimals: rounded as prec does, and a result
// that rounds to zero is +0.0, so "%.3f" never reads "-0.000".
double AdjustDoubleForRounding(double value, int decimals = 6);

// The shortest decimal text with at least `minDecimals` decimals that reads back to the same
// double ("1.000000", "0.1000000000000000055511151231257827" is never needed: "0.100000"). Up to
// 20 decimals the text is plain (as WriteFixed writes it), beyond that it takes the exponent form
// with 17 decimals, also with an exact half rounded away from zero.
QString FormatDoubleExact(double value, int minDecimals = 6);

// Room for every text WriteFixed writes: the largest double with 20 decimals, sign and point.
inline constexpr int kFixedTextCapacity = 336;

// Writes the "%.<decimals>f" text of the data files (decimals 0 to 20), the one Qt's
// QString::asprintf gives: correctly rounded, a value exactly halfway between two texts rounded
// away from zero (0.0078125 gives "0.007813"), no sign on negative zero ("0.000000", while -1e-9
// gives "-0.000000"), "nan" for every NaN, "inf" and "-inf". Needs neither the locale nor the
// heap. `out` holds kFixedTextCapacity characters; returns how many were written.
int WriteFixed(char* out, double value, int decimals = 6);
// The coordinate text of the data files (Vector::GetAsStrings): "%f" of AdjustDoubleForRounding.
int WriteRoundedFixed(char* out, double value);
// WriteFixed's text as a string: QString::asprintf("%.<decimals>f", value), a fraction of its cost.
QString FixedText(double value, int decimals = 6);

namespace ZELUnits {
struct Temperature {
    enum Unit { Celsius = 0, Fahrenheit = 1 };
    static double Convert(double value, int fromUnit, int toUnit);
};
} // namespace ZELUnits

// Stopwatch started at construction.
class MonitorDuration {
public:
    MonitorDuration() { timer.start(); }
    double GetTimeInterval() const { return timer.nsecsElapsed() / 1e9; } // seconds
    void Restart() { timer.restart(); }

private:
    QElapsedTimer timer;
};
