#pragma once
// How the simulated instrument errs; sim/PROTOCOL.md states the same model with the demo's figures.
//
// Every return (one shot at one spot) lies off the true surface along its normal by two Gaussian
// errors that grow in proportion to the range R (the return weakens and the footprint widens) and as
// 1 / cos(incidence) (the footprint stretches over the surface and the return weakens further):
//   spot error  spotSigma  * k     shared by every shot stacked on one spot (speckle, the surface
//                                  under the footprint); only more spots average it away
//   shot error  rangeSigma * k     new with every shot; stacking averages it away
// with k = (R / referenceRange) / cos(incidence).
//
// SVI: numPts spots of `stacking` shots; the point is where the line crosses the patch through the
// averaged returns, so along the normal its error has
//   sigma = k * sqrt((spotSigma^2 + rangeSigma^2 / stacking) / n),  n = spots that returned.
//
// Ball: ballShots single shots spread evenly over the cap of half-angle ballCapDeg (seen from the
// centre) that faces the instrument, each with both errors at its own incidence and times the ball's
// noiseFactor; a sphere of the radius given is fitted by least squares. With c = cos(ballCapDeg),
// S = <sin^2> = (2/3 - c + c^3/3) / (1 - c) and T = <tan^2> = (1 - c) / c over the cap, and
// s0 = sqrt(spotSigma^2 + rangeSigma^2) * noiseFactor * R / referenceRange, each coordinate of the
// fitted centre has
//   across the beam  sigma = s0 * sqrt(2 T / ballShots) / S
//   along the beam   sigma = s0 / (sqrt(ballShots) * (1 - S)).
// A radius given d larger than the true one moves the centre away from the instrument by about
// d * <cos> / <cos^2> = d * 3 (1 + c) / (2 (1 + c + c^2)).
//
// Quality: surface  max * cos(incidence)^exponent * (0.7 + 0.3 * returned fraction) + noise,
//          ball     max - qualityDrop + noise,   noise Gaussian with the scene's quality sigma.

#include "SimScene.h"

#include <random>

class SimErrorModel {
public:
    SimErrorModel(const SimScene& scene, quint64 seed);

    double Gauss(double sigma) { return sigma * normal(rng); }

    // Error along the normal of one spot of an SVI box: its spot error plus the mean of `stacking` shots.
    double SpotError(double range, double incidenceDeg, int stacking);
    // Centre of a sphere of radius `fitRadius` fitted to the returns from the cap of a ball of
    // `trueRadius` at `centre` that faces the instrument at the origin; instrument frame.
    Vector FitBallCentre(const Vector& centre, double trueRadius, double fitRadius, double noiseFactor);
    double SurfaceQuality(double incidenceDeg, double returnedFraction);
    double BallQuality(double qualityDrop);

    // The stated repeatability (one standard deviation) that the draws above follow.
    double SurfacePointSigma(double range, double incidenceDeg, int stacking, int spots) const;
    struct BallSigma {
        double across = 0, along = 0; // per coordinate, inches
    };
    BallSigma BallCentreSigma(double range, double noiseFactor) const;

private:
    double Scale(double range, double incidenceDeg) const;

    const SimScene& scene;
    std::mt19937_64 rng;
    std::normal_distribution<double> normal{0.0, 1.0};
};
