#pragma once
// The driver's small status window: connection, aim and busy state.

#include "RadarWidgetLink.h"

#include <QLabel>
#include <QWidget>

class RadarStatusWindow : public QWidget {
    Q_OBJECT
public:
    explicit RadarStatusWindow(QWidget* owner);
    void Show(const RadarClientState& state);
    QString ConnectionText() const { return connection->text(); }
    QString AimText() const { return aim->text(); }
    QString StateText() const { return state->text(); }

private:
    QLabel* connection;
    QLabel* aim;
    QLabel* state;
};
