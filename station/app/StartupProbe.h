#pragma once
// Start-up timing for the start-up benchmark (benchmarks/startup), off unless asked for. With the
// environment variable QUELT_STARTUP_PROBE set to a file's path, each window marked appends one
// line "<name> <nanoseconds>" to that file when it has first been painted, the nanoseconds those
// of the monotonic clock (CLOCK_MONOTONIC, the clock the benchmark started the process by).
// Without the variable nothing is watched and nothing written.

#include <functional>

class QWidget;

namespace StartupProbe {
constexpr const char* kVariable = "QUELT_STARTUP_PROBE";

// QUELT_STARTUP_PROBE names a file.
bool Enabled();
// With the probe on: once `window` has first painted, appends "<name> <nanoseconds>" to the probe
// file, then calls `then` (if any). Does nothing with the probe off.
void Mark(QWidget& window, const char* name, std::function<void()> then = {});
} // namespace StartupProbe
