/*
 * Keeps a window's geometry between runs: an event filter restores it from the settings at the
 * first Show and saves it at later Close and Hide events. The filter object is a child of its
 * window and goes with it.
 */
#include "ZelWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

namespace {
QSettings Profile() {
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("QUELT")
                                                                      : QCoreApplication::applicationName();
    return QSettings(QStringLiteral("Corvane"), app);
}
} // namespace

PersistentWnd::PersistentWnd(QWidget* window, const QString& key) : QObject(window), key(key) {
    window->installEventFilter(this);
}

void PersistentWnd::Save(QWidget* window, const QString& key) {
    QSettings settings = Profile();
    settings.setValue(QStringLiteral("windows/") + key, window->saveGeometry());
}

bool PersistentWnd::Restore(QWidget* window, const QString& key) {
    QSettings settings = Profile();
    const QByteArray geometry = settings.value(QStringLiteral("windows/") + key).toByteArray();
    // With nothing stored the result is false and the window keeps its own geometry.
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

bool PersistentWnd::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (window) {
        if (event->type() == QEvent::Show && !restored) {
            restored = true;
            Restore(window, key);
        } else if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
            // A window not yet shown is not saved, or its initial geometry would replace the
            // stored one.
            if (restored)
                Save(window, key);
        }
    }
    return QObject::eventFilter(watched, event);
}
