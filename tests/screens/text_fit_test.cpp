// Every text the operator meets on the demo job shows whole: the walkthrough does the job on the
// station's windows against the simulator (noise on, no instrument delays), and every label,
// button, group box, header and list cell is measured as it is painted, and every window the
// walkthrough stops at is measured whole (every list row). The fonts and the style are fixed, so
// the widths are those of a real font.
#include "SimDemo.h"
#include "SimServer.h"
#include "TextFit.h"
#include "Walkthrough.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "widgets/DIncidenceAngle.h"
#include "widgets/DOverride.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList DemoChecklist(const QString& name) {
    QFile file(QStringLiteral(QUELT_DEMO_FOLDER "/checklist-%1.txt").arg(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The font and style of the measurement, restored afterwards for the other tests.
class FixedLook : public ::testing::Test {
protected:
    void SetUp() override {
        oldFont = QApplication::font();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"))
            << "the text-fit tests measure with DejaVu Sans (Debian package fonts-dejavu-core)";
    }
    void TearDown() override { QApplication::setFont(oldFont); }

    QFont oldFont;
};

class DemoJobTexts : public FixedLook {
protected:
    void SetUp() override {
        FixedLook::SetUp();
        TimeScale::Set(0);
        ASSERT_TRUE(dir.isValid());
        root = dir.filePath("QUELT Data") + "/";
        SimScene scene = SimDemo::BuildScene();
        scene.timeScale = 0;
        sim = std::make_unique<SimServer>(scene);
        sim->SetFrameSize(32, 24);
        QString error;
        ASSERT_TRUE(sim->Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
        ASSERT_TRUE(SimDemo::Write(dir.filePath("demo"), error, root, sim->Port())) << error.toStdString();
        // The demo's own checklists, long instructions and all.
        QueltSettings settings;
        settings.checklistPreIml = DemoChecklist("pre-iml");
        settings.checklistPreTool = DemoChecklist("pre-tool");
        ASSERT_FALSE(settings.checklistPreIml.isEmpty());
        ASSERT_TRUE(
            SettingsFile::Save(root + "QUELT_Config/" + SettingsFile::kFileName, settings, nullptr).ok);
    }

    QTemporaryDir dir;
    QString root;
    std::unique_ptr<SimServer> sim;
};

} // namespace

TEST_F(DemoJobTexts, EveryWindowOfTheJobShowsEveryTextWhole) {
    // The steps the process window was drawn at, some of which (the drift checks) run by
    // themselves between the walkthrough's stops.
    QSet<int> stepsDrawn;
    TextFitWatch watch([&](const QWidget& painted) {
        if (const auto* process = qobject_cast<const DMain*>(painted.window()))
            stepsDrawn << process->Context().currentStep;
    });
    QStringList screens;
    WalkthroughOptions options;
    options.dataRoot = root;
    options.port = sim->Port();
    options.serial = "SN-0001";
    options.lockName = "quelt-text-fit-test-" + QString::number(QCoreApplication::applicationPid());
    options.onScreen = [&](QWidget& window, const QString& name) {
        screens << name;
        watch.Add(TextFit::WindowProblems(window));
    };
    QStringList lines;
    Walkthrough walkthrough(options, [&](const QString& line) { lines << line; });
    ASSERT_EQ(walkthrough.Run(), Walkthrough::Done) << lines.join('\n').toStdString();

    // The walk met every window: the job entry before and after, the process window at every step
    // of the plan, the signature dialog, the results with the PDF exported, the log viewer.
    EXPECT_EQ(stepsDrawn, (QSet<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const char* name :
         {"job-entry", "signature", "process-01-pre-iml-measurement-checklist",
          "process-02-measure-tooling-balls", "process-03-scan-iml-surface",
          "process-05-pre-tool-measurement-checklist", "process-06-measure-tooling-balls",
          "process-07-scan-tool-surface", "process-09-analyze-measurements-to-compute-thickness-exported",
          "log-viewer", "job-entry-after-the-job"})
        EXPECT_TRUE(screens.contains(QString::fromLatin1(name)))
            << name << " not met; met: " << screens.join(", ").toStdString();
    EXPECT_TRUE(watch.Found().isEmpty()) << watch.Found().join('\n').toStdString();
}

// The dialogs a demo job does not meet, with texts as long as they come.
TEST_F(FixedLook, DialogsOutsideTheDemoJobShowEveryTextWhole) {
    DOverride override(nullptr);
    const QStringList lines{"A12 incidence angle 81.2 degrees",
                            "Q_9_long_point_name_with_underscores_gyp 79.9 degrees"};
    DIncidenceAngle incidence(lines, lines.size());
    for (QDialog* dialog : std::initializer_list<QDialog*>{&override, &incidence}) {
        dialog->show();
        ProcessWaitingMessages();
        const QStringList problems = TextFit::WindowProblems(*dialog);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        dialog->hide();
    }
}
