// The live log viewer beside the job entry window and a running process window, driven by clicks
// and keys that go through the windowing layer, where a window blocked by a modal one loses them.
// Run it under a virtual display too (xvfb-run with QT_QPA_PLATFORM=xcb) to see it on a real
// window system.
#include "CHarlundQueltApp.h"
#include "CHarlundQueltDlg.h"
#include "OperatorRobot.h"
#include "ShownJobEntry.h"
#include "SimDemo.h"
#include "StepsFixture.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "widgets/DLogFileView.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"
#include "zel/ZelWindows.h"

#include <QDir>
#include <QFile>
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

// The entries of the log viewer's rows, in order.
QStringList ViewerEntries(DLogFileView* viewer) {
    QStringList entries;
    for (int row = 0; viewer && row < viewer->List()->GetItemCount(); ++row)
        entries << viewer->List()->GetItemText(row, 2);
    return entries;
}

// The entries of the main log file's rows, in order: what the station logged, as written.
QStringList LogFileEntries(const QString& dataRoot) {
    QFile file(dataRoot + "log.csv");
    QStringList entries, cells;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& row : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            if (StringHelper::GetCSVItems(row, cells) >= 3)
                entries << cells[2];
    return entries;
}

// Notes, at the job entry window's first paint, whether the log viewer was already there.
class JobEntryPaintSpy : public QObject {
public:
    explicit JobEntryPaintSpy(ActionWrapper& context) : context(context) { qApp->installEventFilter(this); }
    ~JobEntryPaintSpy() override { qApp->removeEventFilter(this); }
    bool painted = false;
    bool viewerBeforePaint = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint && qobject_cast<CHarlundQueltDlg*>(watched)) {
            painted = true;
            viewerBeforePaint = Viewer(context) != nullptr;
        }
        return false;
    }

private:
    ActionWrapper& context;
};

// Message boxes answered as scripted; notes what the log viewer showed when each came.
class ViewerAtMessagesRunner : public ScriptedModalRunner {
public:
    explicit ViewerAtMessagesRunner(ActionWrapper& context) : context(context) {}
    // Per message: the viewer was open, "Application Started" its first row and the message's rows
    // ("MSG BOX: " and the text, a row a line) its last.
    QList<bool> messageInViewer;
    QMessageBox::StandardButton MessageBox(const QString& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon, const QString& title) override {
        const QStringList rows = QStringLiteral("MSG BOX: %1").arg(text).split('\n');
        // The viewer takes new rows in batches: the message's come with the next one.
        messageInViewer << QTest::qWaitFor([&] {
            const QStringList shown = ViewerEntries(Viewer(context));
            return !shown.isEmpty() && shown.first().endsWith("Application Started") &&
                   shown.mid(shown.size() - rows.size()) == rows;
        });
        return ScriptedModalRunner::MessageBox(text, buttons, icon, title);
    }

private:
    ActionWrapper& context;
};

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
        CHarlundQueltDlg* window = ShownJobEntryWindow();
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

// The viewer opens once the job entry window has painted, and still shows the whole log of the
// start-up, as the log file has it, "Application Started" first; then each new row. A message box
// of the start-up comes before that window and brings the viewer along, its row last in view.
TEST(LogViewer, AtStartUpShowsEveryRowSinceTheStartAndComesWithAStartUpMessage) {
    TimeScale::Set(0);
    const struct {
        const char* what;
        bool settingsFile; // without one the start-up says so in a message box
    } cases[] = {{"a start-up without a message", true}, {"a start-up with a message", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        if (c.settingsFile) {
            ASSERT_TRUE(QDir().mkpath(root + "QUELT_Config"));
            ASSERT_TRUE(
                SettingsFile::Save(root + "QUELT_Config/QUELT Settings.queltbin", QueltSettings(), nullptr)
                    .ok);
        }
        CHarlundQueltApp station(root, "quelt-log-viewer-test-" +
                                           QString::number(QCoreApplication::applicationPid()));
        ActionWrapper& context = station.Context();
        ViewerAtMessagesRunner runner(context);
        JobEntryPaintSpy spy(context);
        QStringList entriesInFront, fileInFront;
        bool viewerInFront = false, newRowShown = false;
        std::function<void()> look = [&] {
            CHarlundQueltDlg* window = ShownJobEntryWindow();
            if (!window)
                return QTimer::singleShot(10, look);
            viewerInFront = QTest::qWaitFor(
                [&] { return Viewer(context) && QApplication::activeWindow() == Viewer(context); });
            // What was logged up to now, once the viewer's next batch has taken it in.
            fileInFront = LogFileEntries(root);
            (void)QTest::qWaitFor([&] { return ViewerEntries(Viewer(context)) == fileInFront; });
            entriesInFront = ViewerEntries(Viewer(context));
            context.AddLogEntry("after the start-up");
            newRowShown = Viewer(context) && ShowsNewest(Viewer(context), "after the start-up");
            window->exitButton->click();
        };
        QTimer::singleShot(0, look);
        station.InitInstance();

        EXPECT_TRUE(spy.painted);
        EXPECT_EQ(spy.viewerBeforePaint, !c.settingsFile);
        EXPECT_TRUE(viewerInFront);
        ASSERT_FALSE(entriesInFront.isEmpty());
        EXPECT_TRUE(entriesInFront.first().endsWith("Application Started"))
            << entriesInFront.first().toStdString();
        EXPECT_EQ(entriesInFront, fileInFront);
        EXPECT_TRUE(newRowShown);
        // The message the start-up shows without a settings file.
        const QList<bool> expected = c.settingsFile ? QList<bool>{} : QList<bool>{true};
        EXPECT_EQ(runner.messageInViewer, expected) << runner.messages.join("|").toStdString();
    }
}
