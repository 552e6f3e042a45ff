/*
 * Runs the bench dialog against a simulated instrument in the same process, so that a test can
 * press its buttons and check what it logs. Each test gets a new server, a ProtocolTap in front of
 * its port, a modal runner and a shown dialog. ConnectBench sends the dialog to the tap's port
 * rather than the server's, while Control acts on the instrument directly. Click returns the log
 * lines a press added, and LinesMatch compares such lines with patterns built by LinePattern.
 */
#include "BenchFixture.h"

#include "zel/ZelRuntime.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

void BenchFixture::SetUpTestSuite() {
    QCoreApplication::setOrganizationName("Corvane");
    QCoreApplication::setApplicationName("RadbenchAppTest");
    TimeScale::Set(0);
    InstallProgressWindows();
}

// The order matters: port 0 lets the system pick a free port, so the tap can be told the number
// only after Listen has succeeded.
void BenchFixture::SetUp() {
    scene = SimDemo::BuildScene();
    scene.timeScale = 0;
    scene.faults.clear();
    server = std::make_unique<SimServer>(scene);
    server->SetFrameSize(32, 24);
    QString error;
    ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
    tap = std::make_unique<ProtocolTap>(QHostAddress::LocalHost, server->Port());
    runner = std::make_unique<ScriptedModalRunner>();
    StopNow = false;
    dialog = std::make_unique<CRadbenchDlg>();
    dialog->show();
}

// The dialog goes first, while its peers still exist. processEvents alone does not carry out
// deleteLater requests made outside an event loop, so they are sent explicitly before the tap and
// server go.
void BenchFixture::TearDown() {
    dialog.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    runner.reset();
    refusing.reset();
    tap.reset();
    server.reset();
}

QStringList BenchFixture::Click(CRadbenchDlg& d, int id) {
    QPushButton* button = d.Button(id);
    EXPECT_NE(button, nullptr) << "no button " << id;
    if (!button)
        return {};
    const qsizetype before = d.LogLines().size();
    button->click();
    const QStringList all = d.LogLines();
    static const QRegularExpression stamped(R"(^\d{4}-\d{2}-\d{2} @ \d{2}:\d{2}:\d{2} - (.*)$)");
    QStringList fresh;
    // The log has its newest line first. With 3 lines before and 5 after, the loop takes index 1,
    // then 0, and so returns the new lines in the order they were written.
    for (qsizetype i = all.size() - before - 1; i >= 0; --i) {
        const QRegularExpressionMatch m = stamped.match(all[i]);
        EXPECT_TRUE(m.hasMatch()) << "log line without its time stamp: " << all[i].toStdString();
        fresh.append(m.hasMatch() ? m.captured(1) : all[i]);
    }
    return fresh;
}

void BenchFixture::SetText(CRadbenchDlg& d, int id, const QString& text) {
    QLineEdit* edit = d.Edit(id);
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    edit->setText(text);
}

void BenchFixture::ConnectBench(CRadbenchDlg& d) {
    SetText(d, CRadbenchDlg::IDC_HOST, "127.0.0.1");
    SetText(d, CRadbenchDlg::IDC_PORT, QString::number(tap->Port()));
    ASSERT_EQ(Click(d, CRadbenchDlg::IDC_INITIALIZE), QStringList{"initialized radar"});
    ASSERT_EQ(Click(d, CRadbenchDlg::IDC_CONNECT), QStringList{"successfully connected to the radar"});
}

void BenchFixture::Control(const QString& op, const QJsonObject& params) {
    const SimOutcome outcome = server->Instrument().Execute(op, params);
    ASSERT_TRUE(outcome.ok) << op.toStdString() << ": " << outcome.reason.toStdString();
}

// The inverse of instrumentToTool takes the tool point into the instrument's frame before it is
// converted to a reading.
Vector BenchFixture::ReadingOf(const Vector& toolPoint) const {
    return CRadar::XYZInchesToTYMeas((!scene.instrumentToTool) * toolPoint);
}

// The condition is tested before any events run, so one that already holds returns at once; after
// five seconds the answer is false.
bool BenchFixture::WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Turns an expected line into an anchored pattern: "x %N" matches "x -1.2500" but not "x -1.25". A
// % with no known letter after it, or at the end, stands for itself.
QString LinePattern(const QString& expected) {
    static const std::map<QChar, QString> tokens{{'N', R"(-?\d+\.\d{4})"},
                                                 {'F', R"(-?\d+\.\d{6})"},
                                                 {'D', R"(-?\d+)"},
                                                 {'B', "(TRUE|FALSE)"},
                                                 {'S', ".*"}};
    QString pattern = "^";
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (expected[i] == '%' && i + 1 < expected.size() && tokens.count(expected[i + 1])) {
            pattern += tokens.at(expected[++i]);
            continue;
        }
        pattern += QRegularExpression::escape(expected.mid(i, 1));
    }
    return pattern + "$";
}

::testing::AssertionResult LinesMatch(const QStringList& lines, const QStringList& expected) {
    auto all = [&] { return "\n  got: [" + lines.join(" | ").toStdString() + "]"; };
    // Equal sizes are settled first, so the loop can index both lists; it then reports the first
    // line that differs.
    if (lines.size() != expected.size())
        return ::testing::AssertionFailure()
               << lines.size() << " lines, expected " << expected.size() << all();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!QRegularExpression(LinePattern(expected[i])).match(lines[i]).hasMatch())
            return ::testing::AssertionFailure()
                   << "line " << i << " \"" << lines[i].toStdString() << "\" is not \""
                   << expected[i].toStdString() << "\"" << all();
    return ::testing::AssertionSuccess();
}
