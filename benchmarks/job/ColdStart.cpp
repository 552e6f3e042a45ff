#include "ColdStart.h"

#include "CHarlundQueltApp.h"
#include "CHarlundQueltDlg.h"
#include "ChildProcess.h"
#include "zel/ZelText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <unistd.h>

namespace {

// At the first paint of a widget of the window `isTarget` picks, writes the time and ends the process.
class FirstPaint : public QObject {
public:
    FirstPaint(QString resultFile, bool (*isTarget)(QWidget* window))
        : resultFile(std::move(resultFile)), isTarget(isTarget) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(receiver); widget && isTarget(widget->window())) {
                const double at = SteadySeconds();
                const bool saved = SaveFileAtomically(resultFile, QByteArray::number(at, 'f', 6));
                // Nothing after the first paint is part of the start: no orderly shutdown.
                _exit(saved ? 0 : 2);
            }
        return false;
    }

private:
    QString resultFile;
    bool (*isTarget)(QWidget* window);
};

} // namespace

int RunStationColdStart(const QString& root, const QString& resultFile) {
    FirstPaint paint(resultFile,
                     [](QWidget* window) { return qobject_cast<CHarlundQueltDlg*>(window) != nullptr; });
    qApp->installEventFilter(&paint);
    CHarlundQueltApp station(root, QStringLiteral("bench-cold-%1").arg(QCoreApplication::applicationPid()));
    station.InitInstance();
    return 1; // the job entry window closed without a paint
}

int RunBareWindowColdStart(const QString& resultFile) {
    QWidget window;
    FirstPaint paint(resultFile, [](QWidget* w) { return w->objectName() == QStringLiteral("bare"); });
    window.setObjectName(QStringLiteral("bare"));
    qApp->installEventFilter(&paint);
    window.resize(640, 480);
    window.show();
    QApplication::exec();
    return 1; // no paint came
}
