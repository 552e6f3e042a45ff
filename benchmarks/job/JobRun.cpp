/*
 * Plays the demo job through the Walkthrough while an application-wide event filter takes timings
 * from the side. The filter waits for the results panel, then hooks the list model and the buttons
 * of its window; those handlers fill the JobFigures that RunJobProcess owns. Afterwards
 * RunJobProcess adds the outcome and paths and saves everything as JSON, which FromJson turns back
 * into figures.
 */
#include "JobRun.h"

#include "SimDemo.h"
#include "Walkthrough.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "process/ProcResults.h"
#include "widgets/ResultsPanel.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <vector>

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts the calling thread only, so work that other threads do during the same interval is not
// included.
double ThreadCpu() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Watches every event of the program for the results step's panel joining the process window;
// from then on it follows the window's list and its "Export PDF" button.
class ResultsStepProbe : public QObject {
public:
    // Holds a reference, so the figures must outlive the probe; RunJobProcess declares them first
    // for that reason.
    explicit ResultsStepProbe(JobFigures& figures) : figures(figures) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Once window is set the probe never attaches again, so handlers are connected only once.
        // The filter returns false in every case, leaving the event to its receiver.
        if (!window && event->type() == QEvent::ChildAdded &&
            qobject_cast<ResultsPanel*>(static_cast<QChildEvent*>(event)->child()))
            if (auto* dmain = qobject_cast<DMain*>(receiver))
                Attach(*dmain);
        return false;
    }

private:
    void Attach(DMain& dmain) {
        window = &dmain;
        // Both times start equal, so a list that never changes gives a step time of 0 rather than
        // a stray value.
        stepStart = lastListChange = Now();
        if (QAbstractItemView* view = dmain.mainList; view && view->model()) {
            QAbstractItemModel* model = view->model();
            const auto changed = [this] {
                if (!exporting)
                    lastListChange = Now();
            };
            // The list's fill starts with its first rows taken in at once (a title row may come
            // before the analysis), after the analysis and its files.
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex&, int first, int last) {
                        // A single inserted row has last equal to first and is passed over; rows 1
                        // to 40 arriving together start the fill. The signal comes after the
                        // insertion, so the cost of that first block itself is not in fillMs.
                        if (!exporting && firstListChange == 0 && last > first)
                            firstListChange = Now();
                    });
            connect(model, &QAbstractItemModel::rowsInserted, this, changed);
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
            connect(model, &QAbstractItemModel::modelReset, this, changed);
            connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        }
        for (QPushButton* button : dmain.actionButtons) {
            if (!button)
                continue;
            // The text is compared at the press, not when connecting, so a button that is
            // relabelled later is still recognised. Pressed comes before clicked, which gives the
            // export its start time ahead of the handler that writes the PDF.
            connect(button, &QPushButton::pressed, this, [this, button] {
                if (button->text() == QStringLiteral("Export PDF") && !exporting) {
                    exporting = true; // the list is complete: the operator acts on it
                    // With the step starting at 10.0 s and the last list change at 12.5 s this
                    // gives 2500 ms, however long the operator waits before pressing.
                    figures.stepMs = (lastListChange - stepStart) * 1000;
                    figures.fillMs = firstListChange > 0 ? (lastListChange - firstListChange) * 1000 : 0;
                    pressedAt = Now();
                }
            });
            // Connected after the window's own handler: runs once the PDF is written.
            connect(button, &QPushButton::clicked, this, [this, button] {
                if (button->text() == QStringLiteral("Export PDF") && pressedAt > 0 &&
                    figures.pdfSeconds < 0) {
                    // Taken before MeasureMap, so the extra repaints do not count as export time;
                    // the check for a negative value keeps a second export from replacing it.
                    figures.pdfSeconds = Now() - pressedAt;
                    MeasureMap();
                }
            });
        }
    }

    void MeasureMap() {
        const ActionWrapper& context = window->Context();
        const ProcResults* step = context.StepAs<ProcResults>(context.currentStep);
        QWidget* map = step ? step->MapView() : nullptr;
        // Without a map view the map figures stay at -1 and the probe costs at 0.
        if (!map)
            return;
        const double cpuStart = ThreadCpu(), wallStart = Now();
        std::vector<double> ms;
        for (int i = 0; i < 5; ++i) {
            const double t = Now();
            const QPixmap picture = map->grab();
            ms.push_back((Now() - t) * 1000);
        }
        figures.mapFirstMs = ms.front();
        // The first repaint is left out, which leaves four values; index 2 is the upper of the
        // middle two, so 5, 6, 8, 9 gives 8.
        std::vector<double> again(ms.begin() + 1, ms.end());
        std::sort(again.begin(), again.end());
        figures.mapMs = again[again.size() / 2];
        figures.probeCpuSeconds += ThreadCpu() - cpuStart;
        figures.probeWallSeconds += Now() - wallStart;
    }

    JobFigures& figures;
    DMain* window = nullptr;
    // Zero stands for "not seen yet" in firstListChange and pressedAt, which the handlers test
    // before using them.
    double stepStart = 0, firstListChange = 0, lastListChange = 0, pressedAt = 0;
    bool exporting = false;
};

} // namespace

QJsonObject JobFigures::ToJson() const {
    return {{"ok", ok},
            {"jobFolder", jobFolder},
            {"pdf", pdf},
            {"failure", failure},
            {"fillMs", fillMs},
            {"stepMs", stepMs},
            {"pdfSeconds", pdfSeconds},
            {"mapFirstMs", mapFirstMs},
            {"mapMs", mapMs},
            {"probeCpuSeconds", probeCpuSeconds},
            {"probeWallSeconds", probeWallSeconds}};
}

// The keys must match those in ToJson. A missing duration reads as -1, not measured, while a
// missing probe cost reads as 0 so that subtracting it changes nothing; an empty object gives ok
// false.
JobFigures JobFigures::FromJson(const QJsonObject& o) {
    JobFigures f;
    f.ok = o.value("ok").toBool();
    f.jobFolder = o.value("jobFolder").toString();
    f.pdf = o.value("pdf").toString();
    f.failure = o.value("failure").toString();
    f.fillMs = o.value("fillMs").toDouble(-1);
    f.stepMs = o.value("stepMs").toDouble(-1);
    f.pdfSeconds = o.value("pdfSeconds").toDouble(-1);
    f.mapFirstMs = o.value("mapFirstMs").toDouble(-1);
    f.mapMs = o.value("mapMs").toDouble(-1);
    f.probeCpuSeconds = o.value("probeCpuSeconds").toDouble();
    f.probeWallSeconds = o.value("probeWallSeconds").toDouble();
    return f;
}

int RunJobProcess(const QString& root, quint16 port, const QString& resultFile) {
    TimeScale::Set(0); // the simulator answers at once: the station's own time is what is left
    JobFigures figures;
    ResultsStepProbe probe(figures);
    // Must be in place before the walkthrough opens its windows, or the panel's arrival could pass
    // unnoticed.
    qApp->installEventFilter(&probe);

    WalkthroughOptions options;
    options.dataRoot = root;
    options.port = port;
    options.part = SimDemo::kLargeTypedPart;
    options.tool = SimDemo::kLargeTool;
    options.serial = QStringLiteral("BENCH");
    // The process id keeps lock names apart between jobs running at the same time.
    options.lockName = QStringLiteral("bench-job-%1").arg(QCoreApplication::applicationPid());
    QTextStream out(stdout);
    QStringList lines;
    // Each line is kept for the failure text and also flushed at once, so the output still holds
    // the progress if the process dies midway.
    Walkthrough walkthrough(options, [&](const QString& line) {
        lines << line;
        out << line << Qt::endl;
    });
    figures.ok = walkthrough.Run() == Walkthrough::Done;
    qApp->removeEventFilter(&probe);
    figures.jobFolder = walkthrough.JobFolder();
    const QString report = walkthrough.ThicknessReport();
    // Takes the PDF to lie beside the report under the same name: "a/report.csv" becomes
    // "a/report.pdf". With another ending the path stays empty.
    if (report.endsWith(QStringLiteral(".csv")))
        figures.pdf = report.chopped(4) + QStringLiteral(".pdf");
    if (!figures.ok)
        figures.failure = lines.filter(QStringLiteral("FAILED")).join('\n');
    // A failed job still saves its figures, with the failure text, and exits 1; exit code 2 means
    // the figures could not be written.
    if (!SaveFileAtomically(resultFile, QJsonDocument(figures.ToJson()).toJson()))
        return 2;
    return figures.ok ? 0 : 1;
}
