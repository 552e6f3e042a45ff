#pragma once
// Shown while a call to the instrument waits longer than the station's notice time: what the
// station waits for, for how long and how long it will wait at most, and a Stop that ends the wait
// (the call then fails, as the operator's Stop of a measuring pass makes it). Not modal: the
// driver's own wait keeps the window's events running.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class InstrumentWaitWindow : public QDialog {
public:
    explicit InstrumentWaitWindow(QWidget* owner);

    // "Waiting for the instrument to answer MeasureSVI: 12 s so far, at most 120 s."
    void Show(const QString& operation, double seconds, double limitSeconds);
    static QString Text(const QString& operation, double seconds, double limitSeconds);

    std::function<void()> onStop; // the Stop button

private:
    QLabel* text;
    QPushButton* stop;
};
