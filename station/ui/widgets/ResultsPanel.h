#pragma once
// What the results step shows in the place of the video: the thickness map, the switch that shows
// the part against its template's recent history with a line on that history, the count of
// thicknesses not decidable within their uncertainty, and below them
// where the report and its PDF were saved (SavedReport), so that nobody leaves the step without
// knowing.

#include <QWidget>

class ElidingLabel;
class QCheckBox;
class ThicknessMapView;
struct SavedReport;

class ResultsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPanel(QWidget* parent = nullptr);

    ThicknessMapView* Map() const { return map; }
    ElidingLabel* SavedText() const { return savedText; }
    QCheckBox* HistorySwitch() const { return historySwitch; }
    ElidingLabel* HistoryText() const { return historyText; }
    // How many points and groups the uncertainty leaves not decidable, or why there is none.
    ElidingLabel* DecisionText() const { return decisionText; }
    void ShowSaved(const SavedReport& saved);

private:
    ThicknessMapView* map;
    QCheckBox* historySwitch;
    ElidingLabel* historyText;
    ElidingLabel* decisionText;
    ElidingLabel* savedText;
};
