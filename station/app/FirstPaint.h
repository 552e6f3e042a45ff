#pragma once
// Work that waits until a window has been painted once, so that it never delays the first picture
// the operator sees.

#include <chrono>
#include <functional>

class QWidget;

// Calls `then` once, in the event loop's turn after `window`'s first paint (the paint has then
// been handed to the window system), or when `atLatest` has passed without one (a window shown
// minimized, or on a screen that is off, is not painted); zero waits for the paint however long.
// Nothing is called should the window be destroyed first.
void AfterFirstPaint(QWidget& window, std::function<void()> then,
                     std::chrono::milliseconds atLatest = std::chrono::milliseconds(0));
