#pragma once
// The tool scan's outlier check, by the thickness each tool point gives together with the IML
// scan of the same job: the value of a pair is its excess thickness rounded to 3 decimals
// (ThicknessItem), and the tool points whose value lies outside the OutlierBand at the sigma
// level are flagged. Points are paired by name (ScanPairing); a pair contributes only when both
// of its points are measured. The thickness records made here are discarded.

class LogSink;
class ProgressPresenter;
class ScanPointList;

// Clears the outlier flag of every tool point, then flags. Logs the check's header, the
// unpaired points (one entry), each value, the band and each outlier with its reason
// (`outlierReason`, set for each point flagged). True when a point was flagged. `progress` hears
// of every pair; when it asks to cancel, the check stops with every point as it was (false).
bool CheckToolOutliers(ScanPointList& tool, const ScanPointList& iml, double sigmaLevel, double filmThickness,
                       LogSink* log, ProgressPresenter* progress = nullptr);
