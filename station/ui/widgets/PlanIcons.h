#pragma once
// The three 20 by 20 status icons of the process window's plan rows, drawn rather than loaded:
// a teal dot for a pending step, a green arrow pointing right for the current step, a blue check
// mark for a done step.

#include <QPixmap>

namespace PlanIcons {
constexpr int kSize = 20;
QPixmap Pending();
QPixmap Current();
QPixmap Done();
} // namespace PlanIcons
