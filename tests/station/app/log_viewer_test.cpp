// The live log viewer beside the job entry window and a running process window, driven by clicks
// and keys that go through the windowing layer, where a window blocked by a modal one loses them.
// Run it under a virtual display too (xvfb-run with QT_QPA_PLATFORM=xcb) to see it on a real
// window system.
#include "CHarlundQueltApp.h"
#include "CHarlundQueltDlg.h"
#include "OperatorRobot.h"
#include "SimDemo.h"
#include "StepsFixture.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "settings/QueltSettings.h"
#include "widgets/DLogFileView.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Dialogs run for real (the process window among them); message boxes are scripted.
class RealDialogsRunner : public ScriptedModalRunner {
public:
    int RunModal(QDialog& dialog) override {
        dialogTitles.append(dialog.windowTitle());
        return ModalRunner::RunModal(dialog);
    }
};

DLogFileView* Viewer(ActionWrapper& context) {
    return qobject_cast<DLogFileView*>(context.dialogTracker.Find(DLogFileView::kKind));
}

// A left click at `pos` of `widget`, delivered to its top-level window as the window system would.
void Click(QWidget* widget, QPoint pos = QPoint()) {
    QWidget* top = widget->window();
    if (pos.isNull())
        pos = widget->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

// Clicks the last row of the viewer's list; true when that row is then the selected one.
bool SelectLastRow(DLogFileView* viewer) {
    if (!viewer || !QTest::qWaitForWindowExposed(viewer))
        return false;
    FancyModelList* list = viewer->List();
    const int last = list->GetItemCount() - 1;
    if (last < 0)
        return false;
    list->clearSelection();
    const QModelIndex row = list->model()->index(last, 0);
    list->scrollTo(row);
    Click(list->viewport(), QPoint(20, list->visualRect(row).center().y()));
    return list->GetSelectedRow() == last;
}

// Clicks the lower end of the viewer's vertical scroll bar (a page down); true when it scrolled.
bool ScrollDown(DLogFileView* viewer) {
    QScrollBar* bar = viewer->List()->verticalScrollBar();
    if (!bar->isVisible() || bar->maximum() == 0)
        return false;
    bar->setValue(0);
    Click(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
    return bar->value() > 0;
}

// The viewer's last row is `entry` and in view, once the viewer has taken its newest rows.
bool ShowsNewest(DLogFileView* viewer, const QString& entry) {
    if (!QTest::qWaitForWindowExposed(viewer))
        return false;
    FancyModelList* list = viewer->List();
    return QTest::qWaitFor([&] {
        const int last = list->GetItemCount() - 1;
        if (last < 0 || list->GetItemText(last, 2) != entry)
            return false;
        const QRect row = list->visualRect(list->model()->index(last, 0));
        return row.top() >= 0 && row.bottom() <= list->viewport()->height();
    });
}

// Closes the viewer with Escape; true when it is gone.
bool CloseWithEscape(ActionWrapper& context) {
    DLogFileView* viewer = Viewer(context);
    if (!viewer)
        return false;
    QTest::keyClick(viewer->windowHandle(), Qt::Key_Escape);
    return QTest::qWaitFor([&] { return Viewer(context) == nullptr; });
}

} // namespace

TEST(LogViewer, StaysUsableBesideTheJobAndProcessWindowsAndOutlivesTheProcess) {
    TimeScale::Set(0);
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();

    RealDialogsRunner runner;
    ActionWrapper context(root);
    context.OpenLogViewer(); // as at start-up: before the first entry
    ASSERT_TRUE(context.Initialize());
    context.settings->checklistPreIml = QStringList{"Clean the tool."};
    for (int i = 0; i < 60; ++i) // enough rows to scroll
        context.AddLogEntry(QStringLiteral("filler %1").arg(i));
    CHarlundQueltDlg window(context, "1.0");
    window.PresetJob("DEMO-1001", "SN-0001", SimDemo::kTool);
    window.userEdit->setText("Ann");

    struct {
        bool besideJobWindow = false, scrolledBesideJobWindow = false;
        bool processOpen = false, besideProcess = false, scrolledBesideProcess = false;
        bool closedDuringProcess = false, reopenedFromProcess = false, reopenedClickable = false;
        bool logViewRaisesTheOpenOne = false;
        bool afterProcess = false;
    } seen;

    QTimer::singleShot(0, [&] {
        seen.besideJobWindow = QTest::qWaitForWindowExposed(&window) && SelectLastRow(Viewer(context));
        seen.scrolledBesideJobWindow = ScrollDown(Viewer(context));
        if (!QTest::qWaitFor([&] { return window.launchButton->isEnabled(); }))
            return window.reject();

        // Runs inside the process window's modal loop.
        QTimer::singleShot(0, [&] {
            DMain* process = context.processWindow.data();
            OperatorRobot robot(*process);
            seen.processOpen = QTest::qWaitForWindowExposed(process) &&
                               QTest::qWaitFor([&] { return robot.ActionCaption(1) == "Check Off"; });
            context.AddLogEntry("while the process waits");
            seen.besideProcess = SelectLastRow(Viewer(context));
            seen.scrolledBesideProcess = ScrollDown(Viewer(context));
            seen.closedDuringProcess = CloseWithEscape(context);
            Click(process->logViewButton);
            context.AddLogEntry("in the reopened viewer");
            // The whole log since start-up, the newest last and in view.
            seen.reopenedFromProcess =
                Viewer(context) &&
                Viewer(context)->List()->GetItemText(0, 2).contains("Application Started") &&
                ShowsNewest(Viewer(context), "in the reopened viewer");
            seen.reopenedClickable = SelectLastRow(Viewer(context));
            DLogFileView* reopened = Viewer(context);
            Click(process->logViewButton);
            seen.logViewRaisesTheOpenOne = Viewer(context) == reopened && reopened->isVisible();
            Click(process->exitButton);
        });
        Click(window.launchButton); // returns when the process window has closed

        context.AddLogEntry("after the process");
        seen.afterProcess = SelectLastRow(Viewer(context));
        Click(window.exitButton);
    });
    CHarlundQueltApp::RunMainWindow(window);

    EXPECT_TRUE(seen.besideJobWindow);
    EXPECT_TRUE(seen.scrolledBesideJobWindow);
    EXPECT_EQ(runner.dialogTitles, QStringList{"Harlund - QUELT"}) << runner.messages.join("|").toStdString();
    EXPECT_TRUE(seen.processOpen);
    EXPECT_TRUE(seen.besideProcess);
    EXPECT_TRUE(seen.scrolledBesideProcess);
    EXPECT_TRUE(seen.closedDuringProcess);
    EXPECT_TRUE(seen.reopenedFromProcess);
    EXPECT_TRUE(seen.reopenedClickable);
    EXPECT_TRUE(seen.logViewRaisesTheOpenOne);
    EXPECT_TRUE(seen.afterProcess);
    EXPECT_FALSE(window.isVisible());
}

TEST(LogViewer, OpensInFrontOfTheJobEntryWindowAtStartUp) {
    TimeScale::Set(0);
    QTemporaryDir dir;
    ScriptedModalRunner runner;
    CHarlundQueltApp station(dir.path() + "/",
                             "quelt-log-viewer-test-" + QString::number(QCoreApplication::applicationPid()));
    bool jobEntryShown = false, viewerInFront = false;
    std::function<void()> look = [&] {
        CHarlundQueltDlg* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* entry = qobject_cast<CHarlundQueltDlg*>(widget); entry && entry->isVisible())
                window = entry;
        if (!window)
            return QTimer::singleShot(10, look);
        jobEntryShown = QTest::qWaitForWindowExposed(window);
        viewerInFront = QTest::qWaitFor([&] {
            return Viewer(station.Context()) && QApplication::activeWindow() == Viewer(station.Context());
        });
        window->exitButton->click();
    };
    QTimer::singleShot(0, look);
    station.InitInstance();
    EXPECT_TRUE(jobEntryShown);
    EXPECT_TRUE(viewerInFront) << "the active window is "
                               << (QApplication::activeWindow()
                                       ? qPrintable(QApplication::activeWindow()->windowTitle())
                                       : "none");
}
