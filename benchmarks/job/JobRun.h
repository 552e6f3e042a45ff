#pragma once
// The job process: the walkthrough's whole demo job of the large part on the station's real
// windows (offscreen) against a simulator elsewhere, with what the results step costs taken on
// the way: the time from the step's start (its panel shown) to its list populated, the seconds
// "Export PDF" takes, and the thickness map view repainted (grab) when the PDF is written. What
// those repaints cost is reported apart, so that the caller can take it off the job's own costs.

#include <QJsonObject>
#include <QString>

// Runs the job on the data root `root` with the instrument at 127.0.0.1:`port`; writes the
// figures as JSON to `resultFile` (JobFigures); the process exit code.
int RunJobProcess(const QString& root, quint16 port, const QString& resultFile);

struct JobFigures {
    bool ok = false;
    QString jobFolder, pdf;
    QString failure;            // the walkthrough's last lines when it failed
    double fillMs = -1;         // the results list's first rows to its last
    double stepMs = -1;         // results step start to its list populated
    double pdfSeconds = -1;     // "Export PDF" pressed to done
    double mapFirstMs = -1;     // the map's first repaint at the results step
    double mapMs = -1;          // the median of the repaints after it
    double probeCpuSeconds = 0; // what the repaints cost, to be taken off the job's
    double probeWallSeconds = 0;

    QJsonObject ToJson() const;
    static JobFigures FromJson(const QJsonObject& o);
};
