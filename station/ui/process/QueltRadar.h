#pragma once
// The station's one laser radar: the driver's CRadar with the aim shown live in the process
// window. The context owns it for the life of the program.

#include "radlink/Radar.h"

class ActionWrapper;

class QueltRadar : public CRadar {
public:
    explicit QueltRadar(ActionWrapper& context);
    ~QueltRadar() override;

    // Called by the driver while connected: the aim goes into the process window's position
    // read-out, as "Range = %.3f, Az = %.3f, El = %.3f", when that window is still alive.
    void OnRadarPosition(const Vector& reading) override;

    static QString PositionText(const Vector& reading);

private:
    ActionWrapper& context;
};
