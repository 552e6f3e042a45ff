#pragma once
// What the results step shows in the place of the video: the thickness map, and below it where
// the report and its PDF were saved (SavedReport), so that nobody leaves the step without knowing.

#include <QWidget>

class ElidingLabel;
class ThicknessMapView;
struct SavedReport;

class ResultsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPanel(QWidget* parent = nullptr);

    ThicknessMapView* Map() const { return map; }
    ElidingLabel* SavedText() const { return savedText; }
    void ShowSaved(const SavedReport& saved);

private:
    ThicknessMapView* map;
    ElidingLabel* savedText;
};
