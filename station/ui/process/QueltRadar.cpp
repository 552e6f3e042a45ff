#include "process/QueltRadar.h"

#include "process/ActionWrapper.h"
#include "process/DMain.h"

#include <QLabel>

QueltRadar::QueltRadar(ActionWrapper& context) : context(context) {}

QueltRadar::~QueltRadar() = default;

QString QueltRadar::PositionText(const Vector& reading) {
    return QString::asprintf("Range = %.3f, Az = %.3f, El = %.3f", reading.x, reading.y, reading.z);
}

void QueltRadar::OnRadarPosition(const Vector& reading) {
    // The pointer clears itself when the window is destroyed; a finished window has let go of it.
    DMain* window = context.statusWindow.data();
    if (!window || !window->positionReadout)
        return;
    window->positionReadout->setText(PositionText(reading));
}
