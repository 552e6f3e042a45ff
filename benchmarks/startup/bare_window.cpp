// The yardstick of bench_startup: a bare Qt Widgets window, a QWidget with one label, shown and
// painted once. It marks its first paint with the station's own probe (QUELT_STARTUP_PROBE), so
// both programs are timed alike, and then closes; without the probe it stays open until closed.
#include "StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A bare Qt Widgets window"), &window));
    StartupProbe::Mark(window, "window", [&window] { window.close(); });
    window.show();
    return app.exec();
}
