/*
 * Shows a running wait with its elapsed time and limit, and passes a click on Stop to the onStop
 * callback.
 */
#include "widgets/InstrumentWaitWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InstrumentWaitWindow::InstrumentWaitWindow(QWidget* owner)
    : QDialog(owner), text(new QLabel(this)), stop(new QPushButton(QStringLiteral("Stop"), this)) {
    setObjectName(QStringLiteral("instrumentWait"));
    setWindowTitle(QStringLiteral("Waiting for the instrument"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(stop, 0, Qt::AlignRight);
    connect(stop, &QPushButton::clicked, this, [this] {
        stop->setEnabled(false); // one Stop is enough; the wait ends at once
        if (onStop)
            onStop();
    });
}

// Elapsed time is cut to whole seconds, so 12.9 shows as 12. The limit keeps up to four
// significant digits: 2.5 stays 2.5 and 120.0 becomes 120.
QString InstrumentWaitWindow::Text(const QString& operation, double seconds, double limitSeconds) {
    return QStringLiteral("Waiting for the instrument to answer %1: %2 s so far, at most %3 s.")
        .arg(operation)
        .arg(static_cast<int>(seconds))
        .arg(limitSeconds, 0, 'g', 4);
}

// Can be called repeatedly during one wait: later calls only replace the text of the window
// already on screen.
void InstrumentWaitWindow::Show(const QString& operation, double seconds, double limitSeconds) {
    text->setText(Text(operation, seconds, limitSeconds));
    if (!isVisible())
        show();
}
