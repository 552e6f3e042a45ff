#pragma once
// Rigid least-squares registration of measured points to the part model: T1/T2 points point to
// point, tool-surface points point to plane along the model normal. The correction maps the
// measured (station part frame) positions into the model frame.

#include "AnalysisJob.h"
#include "ZelGeometry.h"

#include <QString>
#include <vector>

struct RegistrationResult {
    Transform correction;                      // model = correction * measured
    double bracketRms = 0.0, bracketMax = 0.0; // residual lengths, inches
    double surfaceRms = 0.0, surfaceMax = 0.0; // absolute distances along the normals, inches
    int surfaceCount = 0;
};

// Matches the measurements to the model by name and fits. The start is the point-to-point fit of
// the T1/T2 points alone (utility best fit), so at least three of them are needed and they must
// not lie on one line; the surface points then refine it. Fails with `error` set on a name the
// model lacks, too few or collinear T1/T2 points, or a fit that does not settle.
bool RegisterToModel(const AnalysisJob& model, const std::vector<NamedPoint>& measuredBrackets,
                     const std::vector<NamedPoint>& measuredSurface, RegistrationResult& result,
                     QString& error);

// Fixed-axis angles in degrees (X, then Y, then Z), the inverse of Transform::FromEulerXYZ.
Vector RotationAnglesXYZ(const Transform& t);
