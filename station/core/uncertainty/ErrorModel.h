#pragma once
// The instrument's error model as the station assumes it, and the release film's own uncertainty:
// what the uncertainty of every thickness is computed from. Lengths in inches, angles in degrees,
// every figure one standard deviation. The defaults are the instrument's stated model (the
// simulator's, sim/PROTOCOL.md "The error model"), so a station that nobody tuned states what the
// instrument claims; docs/uncertainty.md gives the arithmetic.

class ErrorModel {
public:
    // One return errs along the surface normal by a spot error (shared by the shots stacked on one
    // spot) and a shot error (new with every shot), both at `referenceRange` head-on and growing as
    // range / referenceRange / cos(incidence).
    double rangeSigma = 0.0012;    // shot error
    double spotSigma = 0.0010;     // spot error
    double referenceRange = 100.0; // inches
    // A ball centre is a sphere fitted to `ballShots` single shots spread evenly over the cap of
    // half-angle `ballCapDeg` that faces the instrument.
    int ballShots = 1000;
    double ballCapDeg = 60.0;
    // The release film is taken off every IML reading by the settings' Film Thickness; how far the
    // real film may differ from it. The instrument's model knows nothing of it, so it is 0 until an
    // administrator enters the film maker's figure.
    double filmSigma = 0.0;

    // A surface point measured with `spots` spots of `stacking` shots each, along its normal:
    // k * sqrt((spotSigma^2 + rangeSigma^2 / stacking) / spots), k = range / referenceRange /
    // cos(incidence). Incidence is taken as at most 89 degrees; stacking and spots as at least 1.
    double SurfacePointSigma(double range, double incidenceDeg, int stacking, int spots) const;

    // A ball centre at `range`, per coordinate: across the beam (each of the two directions) and
    // along it.
    struct BallSigma {
        double across = 0.0, along = 0.0;
    };
    BallSigma BallCentreSigma(double range) const;
};
