#pragma once
// "Points with excessive incidence angle": lists the points the instrument cannot measure from
// where it stands. Whichever button closes it, the scan cannot go on.

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class DIncidenceAngle : public QDialog {
    Q_OBJECT
public:
    // `lines` one per point; `count` the number of points (the caption's figure).
    DIncidenceAngle(const QStringList& lines, int count, QWidget* parent = nullptr);

    const QStringList lines;
    const int count;
    QString caption; // "%d points beyond incidence limit."

    QLabel* captionText = nullptr;
    QListWidget* pointList = nullptr;
    QLabel* instructionText = nullptr; // "Process cannot proceed.  Adjust instrument position and repeat."
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
