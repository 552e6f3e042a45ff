#pragma once
// How far one locate may have put the instrument: the fitted instrument-to-part transform's
// uncertainty from the error model of the ball centres and the geometry of the balls the fit used,
// and what it does to a point along that point's normal. A locate's error moves every point of its
// phase alike, so it never averages down over a group.
//
// The fit is a rigid least-squares fit of the measured centres onto their nominals, linearised
// about the solution: a small rotation w about the part frame's axes (radians, about the balls'
// centroid) and a translation t (inches) move a point x by w x (x - centroid) + t. With J_i the
// 3 x 6 map of ball i, A = sum J_i^T J_i and S_i the ball's centre covariance turned into the part
// frame, the parameters have the covariance A^-1 (sum J_i^T S_i J_i) A^-1 (docs/uncertainty.md).

#include "points/LocPointList.h"
#include "zel/ZelGeometry.h"

#include <QString>
#include <array>
#include <vector>

class ErrorModel;

class LocateUncertainty {
public:
    using Sensitivity = std::array<double, 6>; // d(shift along the normal) / d(w, t)

    // Refits the measured balls that are not left out of the fit, as the locate did (LocateFit),
    // and propagates the model's centre covariance through that fit. `solved` is false with fewer
    // than three such balls or when they lie in one line.
    static LocateUncertainty Compute(const LocPointList& balls, const ErrorModel& model);

    // How a point at `point` (part frame) moves along the unit `normal` per unit of the fit's
    // parameters; a group's average moves by the mean of its points' sensitivities.
    Sensitivity At(const Vector& point, const Vector& normal) const;
    // The variance (in^2) of the shift with that sensitivity, times `varianceScale`.
    double Variance(const Sensitivity& g) const;

    struct BallResidual {
        QString name;
        Vector delta;          // nominal minus the fitted image of the measured centre, part frame
        double expected = 0.0; // the model's expectation of |delta|^2, in^2
    };

    bool solved = false;
    Transform instrumentToPart;
    double rms = 0.0, max = 0.0;         // of the fit's deltas, inches
    std::vector<BallResidual> residuals; // of the balls the fit used, in list order
    // What the residual check found (CheckLocatesAgainstResiduals); 1 while the model holds.
    double varianceScale = 1.0;

private:
    Vector centroid;
    std::array<double, 36> covariance{}; // row-major 6 x 6 of (w, t)
};

// The check of both locates' model against their residuals. A ball's delta holds its nominal's own
// error, which is the same in both locates and moves the IML and the tool surface alike (so it
// leaves the thickness alone), and the noise of its two measurements, which does not cancel. The
// difference of a ball's deltas in the two locates keeps only the noise: when the sum of those
// differences squared exceeds what the model expects beyond the 95 % point of its chi-square
// spread, both locates' covariances are scaled by the ratio found. Sets `varianceScale` of both.
struct LocateResidualCheck {
    int balls = 0;        // used in both locates
    int degrees = 0;      // of freedom: 3 per ball less the 6 of a fit
    double ratio = 0.0;   // found / expected
    double limit = 0.0;   // the ratio's 95 % point under the model
    double scale = 1.0;   // applied to both locates' variances
    QString Line() const; // for the log and the report
};
LocateResidualCheck CheckLocatesAgainstResiduals(LocateUncertainty& iml, LocateUncertainty& tool);
