/*
 * Exercises the dialog layer with real widgets: text exchange with range checks, list and label
 * painting, scripted and real modal dialogs, remembered window rectangles, and progress windows
 * with their Cancel. Some state outlives a single test, above all StopNow and the notice time of
 * the deferred windows, so the progress tests clear StopNow before they rely on it. Where a call
 * blocks in an event loop of its own, a zero-delay timer started beforehand plays the user,
 * because the nested loop is what fires it. main creates the QApplication before any test runs,
 * since no widget can exist without one.
 */
#include "ZelRuntime.h"
#include "ZelWindows.h"

#include "ProgressCancel.h"

#include <QApplication>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QToolTip>

#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

// The limits belong to the range: "-90" is accepted, while "95" is a proper number outside it and
// gets the same message as "abc". "nan" and "inf" have rows of their own because Qt's text
// conversion can read both as doubles, so a check for parse errors alone would let them through.
TEST(DataExchange, RejectsBadValuesWithTheClassLibraryMessageAndStopsThePass) {
    ScriptedModalRunner runner;
    QLineEdit edit;
    const struct {
        const char* text;
        bool accepted;
        const char* message;
    } cases[] = {
        {"12.5", true, ""},
        {"nan", false, "Please enter a number between -90 and 90."},
        {"inf", false, "Please enter a number between -90 and 90."},
        {"95", false, "Please enter a number between -90 and 90."},
        {"-90", true, ""},
        {"abc", false, "Please enter a number between -90 and 90."},
    };
    for (const auto& c : cases) {
        // The runner keeps collecting messages, so without this the second rejected text would be
        // compared with a list of two.
        runner.messages.clear();
        edit.setText(c.text);
        // Every text needs a fresh pass: a rejection sticks to the DataExchange and would make the
        // following accepted case fail.
        DataExchange dx(true);
        double value = 1.0;
        EXPECT_EQ(ZELDDXFunctions::DDX_TextZEL(dx, &edit, value, -90.0, 90.0), c.accepted) << c.text;
        EXPECT_EQ(dx.Failed(), !c.accepted);
        if (c.accepted) {
            // The variable starts at 1.0, a value no row contains, so a call that returned true
            // without storing anything is caught here.
            EXPECT_DOUBLE_EQ(value, edit.text().toDouble());
        } else {
            // Comparing the whole list proves that exactly one message was shown, not merely that
            // the expected one was among them.
            EXPECT_EQ(runner.messages, QStringList{c.message});
        }
    }
    // After one rejection the rest of the pass does nothing and shows nothing more.
    edit.setText("x");
    DataExchange dx(true);
    int port = 0;
    unsigned int count = 0;
    runner.messages.clear();
    EXPECT_FALSE(ZELDDXFunctions::DDX_TextZEL(dx, &edit, port, 1, 65535));
    // The second call returns false because the pass has already failed. That it stayed silent
    // shows in the list below, which holds the message for port and none for count.
    EXPECT_FALSE(ZELDDXFunctions::DDX_TextZEL(dx, &edit, count));
    EXPECT_EQ(runner.messages, QStringList{"Please enter an integer between 1 and 65535."});

    // With false the exchange runs the other way, from the variable into the edit. All the digits
    // of 39.3701 have to survive; a text shortened to 39.37 would fail.
    DataExchange show(false);
    double shown = 39.3701;
    ZELDDXFunctions::DDX_TextZEL(show, &edit, shown);
    EXPECT_EQ(edit.text(), "39.3701");
}

TEST(FancyList, RowColoursAreAskedForAtPaintTime) {
    FancyList list;
    list.AddColumn("Name", 0, 100);
    list.AddColumn("Value", 1, 80);
    list.resize(240, 120);
    QColor wanted = Qt::red;
    // The callback captures wanted by reference, so changing that variable later changes the
    // answer without touching the list. Returning false for row 1 declines to colour it.
    list.SetRowColorCallback([&](int row, QColor&, QColor& background) {
        if (row != 0)
            return false;
        background = wanted;
        return true;
    });
    list.AddRow({"a", "1"});
    list.AddRow({"b", "2"});
    // Paints the viewport into an image on the spot, so no event loop has to run first. The sample
    // lies 60 pixels into the row, inside the 100 pixel first column and well to the right of its
    // one-letter text, so it hits background and not a glyph.
    auto pixelOfRow0 = [&] {
        const QRect r = list.visualItemRect(list.topLevelItem(0));
        return list.viewport()->grab().toImage().pixelColor(r.left() + 60, r.center().y());
    };
    list.show();
    EXPECT_EQ(pixelOfRow0(), QColor(Qt::red));
    wanted = Qt::green; // no refill: the next paint asks again
    EXPECT_EQ(pixelOfRow0(), QColor(Qt::green));
}

TEST(ElidingLabel, ATextTooLongForItsPlaceIsWholeInTheTooltipAndOneThatFitsHasNone) {
    ElidingLabel label;
    label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const QString path =
        "/srv/quelt/Serial_Jobs/QD-100/SN-0001/QUELT/QUELT_QD-100_SN-0001_THICKNESS0_12-16-26.csv";
    const struct {
        const char* name;
        QString text;
        bool elided;
    } cases[] = {
        {"fits", "Report: A.csv", false},
        {"one line too long", path, true},
        {"a second line too long", "Report: A.csv\n" + path, true},
    };
    for (const auto& c : cases) {
        label.setText(c.text);
        // The width comes from the label's own font, so the short line fits with 20 pixels to
        // spare on any machine and the path cannot. In the third case the first line fits and the
        // second does not, which must count as elided for the text as a whole.
        label.resize(label.fontMetrics().horizontalAdvance("Report: A.csv") + 20, 80);
        label.show();
        EXPECT_EQ(label.Elided(), c.elided) << c.name;
        // Sent by hand in place of a resting mouse pointer, so the tooltip is decided immediately
        // and without a hover delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&label, &help);
        // The tooltip must carry the complete text, both lines in the third case. The text is read
        // only while a tip is visible; no visible tip counts as an empty string, which is what the
        // fitting case expects.
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.elided ? c.text : QString())
            << c.name;
        EXPECT_EQ(label.ToolTipText(), c.elided ? c.text : QString()) << c.name;
        QToolTip::hideText();
    }
    EXPECT_LT(label.minimumSizeHint().width(), label.fontMetrics().horizontalAdvance(path))
        << "a long text never widens its window";
}

TEST(ScriptedRunner, AnswersDialogsAndMessagesInOrder) {
    // While this object is in scope, calls through ModalRunner::Instance() are answered by it and
    // recorded in it, as the expectations below show.
    ScriptedModalRunner runner;
    runner.QueueAnswer(QMessageBox::No);
    EXPECT_EQ(ModalRunner::Instance().MessageBox("Continue?", QMessageBox::Yes | QMessageBox::No),
              QMessageBox::No);
    // Nothing is queued any more, and the box still returns Ok instead of waiting for a user.
    EXPECT_EQ(ModalRunner::Instance().MessageBox("Done.", QMessageBox::Ok), QMessageBox::Ok);
    QDialog dialog;
    dialog.setWindowTitle("Settings");
    runner.QueueDialog([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(ModalRunner::Instance().RunModal(dialog), QDialog::Accepted);
    // The one queued handler was used up by the call before; a dialog without a handler comes back
    // Rejected, and its title is recorded all the same.
    EXPECT_EQ(ModalRunner::Instance().RunModal(dialog), QDialog::Rejected);
    EXPECT_EQ(runner.messages, QStringList({"Continue?", "Done."}));
    EXPECT_EQ(runner.dialogTitles, QStringList({"Settings", "Settings"}));
}

// The real file dialog: it opens with the initial name in its name field, and a name typed
// without an extension gets the default one.
TEST(ModalRunner, FileDialogShowsTheInitialNameAndAddsTheDefaultExtension) {
    QTemporaryDir dir;
    // The file has to exist beforehand: a dialog for opening refuses a name it cannot find. It is
    // data.csv, so the typed "data" matches it only once the extension has been added.
    QFile existing(dir.filePath("data.csv"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const FileOpenChoice choice{"Pick a file", "*.csv", "csv", "CSV File (*.csv);;All Files (*)"};
    QString shownName, shownTitle;
    // A refused name shows a warning inside accept(): this closes it so the test ends either way.
    QTimer dismissWarning;
    // Started just before accept(), it fires inside the warning's own event loop. If no warning
    // came up, the cast finds no message box and nothing is closed.
    dismissWarning.setSingleShot(true);
    QObject::connect(&dismissWarning, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    });
    // Fires once GetOpenFileName below has entered the dialog's loop; until then there is no
    // active modal widget to work on.
    QTimer script;
    script.setSingleShot(true);
    QObject::connect(&script, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shownTitle = dialog->windowTitle();
        // This is the object name of the name field in Qt's own file dialog. The initial text has
        // to be read before it is overwritten.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) {
            shownName = name->text();
            // The typed name is relative, so the dialog must stand in the temporary folder for it
            // to lead to the prepared file.
            dialog->setDirectory(dir.path());
            name->setText("data");
        }
        dismissWarning.start(0);
        static_cast<QDialog*>(dialog)->accept(); // public in QDialog, protected in QFileDialog
        // A refused name leaves the dialog open, and GetOpenFileName would then block for good;
        // rejecting it turns that into a failed expectation.
        if (dialog->isVisible())
            dialog->reject();
    });
    script.start(0);
    ModalRunner real;
    const QString chosen = real.GetOpenFileName(nullptr, choice);
    EXPECT_EQ(shownTitle, "Pick a file");
    EXPECT_EQ(shownName, "*.csv");
    EXPECT_EQ(chosen.toStdString(), dir.filePath("data.csv").toStdString());
}

// A rectangle saved on close comes back on the next first show, from the tests' own profile: a
// test never writes into the user's settings.
TEST(PersistentWnd, RemembersTheRectangleInTheTestProfile) {
    const QString key = "RectangleProbe";
    {
        QWidget window;
        new PersistentWnd(&window, key);
        window.setGeometry(40, 50, 321, 123);
        window.show();
        // Set once more after show(), because the first show may itself apply a rectangle stored
        // under this key. What close() saves is then certain to be 321 by 123.
        window.setGeometry(40, 50, 321, 123);
        window.close();
    }
    QWidget again;
    new PersistentWnd(&again, key);
    again.show();
    // The position is left out of the comparison, as a window system is free to place a window
    // elsewhere.
    EXPECT_EQ(again.size(), QSize(321, 123));

    const QString profile = QSettings("Corvane", QCoreApplication::applicationName()).fileName();
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
    EXPECT_TRUE(profile.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)))
        << profile.toStdString();
    EXPECT_TRUE(profile.contains("/.qttest/")) << profile.toStdString();
    QSettings("Corvane", QCoreApplication::applicationName()).remove("windows/" + key);
}

// Cancel stops the work the moment it is clicked, whether or not the work reports progress;
// a window that closes at the end of its work is no Cancel.
TEST(Progress, WindowShowsWhileInScopeAndItsCancelButtonSetsTheStopFlagAtOnce) {
    InstallProgressWindows();
    StopNow = false;
    {
        ZELProgress progress;
        progress.Start("measuring SVI");
        QProgressDialog* visible = VisibleProgressWindow();
        ASSERT_NE(visible, nullptr);
        EXPECT_EQ(visible->windowTitle(), "measuring SVI");
        ASSERT_TRUE(ClickProgressCancel("measuring SVI"));
        // Checked straight after the click with no Update in between: the flag must not wait for
        // the next progress report.
        EXPECT_TRUE(StopNow);
    }
    EXPECT_EQ(VisibleProgressWindow(), nullptr);
    StopNow = false;
    {
        // QProgressDialog emits canceled() from its close event as well, so a window going away
        // with its work can look like a Cancel. Here the work ends at 1 of 5 and the flag must
        // stay false.
        ZELProgress progress("waiting");
        progress.Update(1, 5);
    }
    EXPECT_FALSE(StopNow) << "closing the window at the end of its work is no Cancel";
}

// Work that is over within the notice time shows no window but lets the events run at every report;
// work still reporting past it opens its window with the title and the latest message.
TEST(Progress, ADeferredWindowShowsOnlyPastTheNoticeTimeAndTheEventsRunMeanwhile) {
    InstallProgressWindows();
    StopNow = false;
    int turns = 0;
    QTimer turn;
    // Counts the turns of the event loop: a zero-interval timer fires only when events are
    // processed, so turns above 0 proves that the report processed them.
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    turn.start(0);
    // The notice time is static and shared with other tests, so it is kept here to be put back in
    // the last line.
    const double notice = DeferredProgress::NoticeSeconds();
    DeferredProgress::SetNoticeSeconds(60);
    {
        DeferredProgress progress("Checking Scan Data for Outliers...");
        progress.SetMessage("the IML scan");
        ProgressTicker ticker(&progress, 3);
        EXPECT_TRUE(ticker.Tick(0));
        EXPECT_GT(turns, 0) << "a report lets the events run";
        EXPECT_EQ(VisibleProgressWindow(), nullptr);
        EXPECT_FALSE(progress.WindowOpen());

        DeferredProgress::SetNoticeSeconds(0); // the work has gone on past the notice time
        EXPECT_TRUE(ticker.Tick(3));
        // The message was set while no window existed, so it must have been kept for the window
        // that this report opened.
        const QProgressDialog* window = VisibleProgressWindow("Checking Scan Data for Outliers...");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->labelText(), "the IML scan");
        EXPECT_EQ(window->value(), 3);
        EXPECT_FALSE(StopNow);
    }
    EXPECT_EQ(VisibleProgressWindow(), nullptr) << "the work is over";
    EXPECT_FALSE(StopNow) << "closing the window is no Cancel";
    DeferredProgress::SetNoticeSeconds(notice);
}

// Work in a thread of its own: its reports reach the window, the window's Cancel reaches the work,
// and an error of the work comes back to the caller.
TEST(Progress, WorkBesideTheEventLoopIsShownAndCancelledAndItsErrorsComeBack) {
    InstallProgressWindows();
    const ProgressWindowsAtOnce atOnce;
    StopNow = false;
    constexpr int kItems = 100000;
    // Written by the work in its own thread and read here after RunBesideEventLoop has returned.
    int reached = 0;
    bool clicked = false;
    QTimer cancel;
    // Runs in the calling thread while the work runs in the other. It clicks only after the window
    // shows a position above 0 and the message, so a click also proves that both reports crossed
    // over.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        const QProgressDialog* window = VisibleProgressWindow("Exporting...");
        if (!clicked && window && window->value() > 0 && window->labelText() == "page by page")
            clicked = ClickProgressCancel("Exporting...");
    });
    cancel.start(0);
    {
        DeferredProgress progress("Exporting...");
        RunBesideEventLoop(progress, [&](ProgressPresenter& relay) {
            relay.SetMessage("page by page");
            ProgressTicker ticker(&relay, kItems);
            // Tick returning false is how the Cancel reaches the work; reached then stays below
            // kItems.
            for (reached = 0; reached < kItems && ticker.Tick(reached); ++reached)
                QThread::usleep(100); // at most 10 s uncancelled
        });
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(progress.CancelRequested());
    }
    EXPECT_LT(reached, kItems) << "the work stopped at the Cancel";
    EXPECT_EQ(VisibleProgressWindow(), nullptr);

    // The Cancel above left the flag set, and the next work must start without it.
    StopNow = false;
    DeferredProgress progress("Exporting...");
    // The exception is thrown in the worker thread and has to arrive in this one with its type
    // intact.
    EXPECT_THROW(
        RunBesideEventLoop(progress, [](ProgressPresenter&) { throw std::runtime_error("disk full"); }),
        std::runtime_error);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
