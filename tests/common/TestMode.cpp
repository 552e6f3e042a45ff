// Linked into every test program: settings, caches and data locations of the standard paths go to
// throw-away test folders before anything can reach the user's own.
#include <QStandardPaths>

namespace {
[[maybe_unused]] const bool kTestMode = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();
} // namespace
