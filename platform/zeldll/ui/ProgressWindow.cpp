#include "ZelRuntime.h"
#include "ZelWindows.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

namespace {
bool progressModal = true;
constexpr int kLeastWidth = 380;

// The busy or progress window shown for a ZELProgress while it is in scope.
class ProgressDialogPresenter : public ProgressPresenter {
public:
    ProgressDialogPresenter() {
        dialog.setWindowModality(progressModal ? Qt::ApplicationModal : Qt::NonModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setRange(0, 0); // busy until a total is known
        dialog.setMinimumWidth(kLeastWidth);
        // Cancel stops the work at once, whether or not the work reports progress: every loop
        // shown under this window tests the stop flag after its current item.
        cancel = QObject::connect(&dialog, &QProgressDialog::canceled, [] { StopNow = true; });
    }
    void Show(const QString& title) override {
        dialog.setWindowTitle(title);
        dialog.setMinimumWidth(std::max(kLeastWidth, WindowWidthForTitle(dialog)));
        if (dialog.labelText().isEmpty())
            dialog.setLabelText(title);
        dialog.show();
        QApplication::processEvents();
    }
    void SetMessage(const QString& message) override {
        dialog.setLabelText(message);
        QApplication::processEvents();
    }
    void SetProgress(int done, int total) override {
        if (total > 0) {
            dialog.setRange(0, total);
            dialog.setValue(std::min(done, total));
        }
        QApplication::processEvents();
    }
    bool CancelRequested() const override { return dialog.wasCanceled(); }
    void Close() override {
        // Closing the window is no Cancel (QProgressDialog reports its close as one).
        QObject::disconnect(cancel);
        dialog.close();
    }

private:
    QProgressDialog dialog;
    QMetaObject::Connection cancel;
};

std::unique_ptr<ProgressPresenter> MakePresenter() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<ProgressDialogPresenter>();
}
} // namespace

void InstallProgressWindows() {
    ZELProgress::SetPresenterFactory(&MakePresenter);
}

void SetProgressWindowsModal(bool modal) {
    progressModal = modal;
}

int WindowWidthForTitle(const QWidget& window) {
    // Title bars differ between window managers: room for an icon and three buttons is the most
    // any of them takes beside the title, in a font no larger than the application's.
    constexpr int kTitleBarRoom = 150;
    return QFontMetrics(QApplication::font()).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}
