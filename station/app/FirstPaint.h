#pragma once
// Work that waits until a window has been painted once, so that it never delays the first picture
// the operator sees.

#include <functional>

class QWidget;

// Calls `then` once, in the event loop's turn after `window`'s first paint (the paint has then
// been handed to the window system). Nothing is called should the window be destroyed first.
void AfterFirstPaint(QWidget& window, std::function<void()> then);
