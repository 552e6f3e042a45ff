/*
 * Brings the station to the IML tooling ball step and lets tests look at what it did. UseBalls and
 * AlongLineOfSight prepare the scene and the offsets, so they come before OpenAtLocate, which
 * serves that scene and writes its nominals. Afterwards AimsAt compares the radar's aim with the
 * simulator's truth, while the list methods read the log and the two record folders.
 */
#include "LocateFixture.h"

#include "process/QueltRadar.h"
#include "zel/ZelText.h"

#include <cmath>

// `count` must be at least 2, since x divides by count - 1. With 4 balls x runs -38, -12.67,
// 12.67, 38 and y is -18, 18.3, 0.6, -17.1.
void LocateFixture::UseBalls(int count) {
    scene.balls.clear();
    for (int i = 0; i < count; ++i) {
        // Around the edge of the 80 by 40 in. tool and across its middle, no three in one line.
        const double x = -38.0 + 76.0 * i / (count - 1);
        const double y = (i % 3 == 0 ? -18.0 : i % 3 == 1 ? 18.0 : 0.0) + 0.3 * i;
        SimBall ball;
        ball.name = QString("TB%1").arg(i + 1);
        ball.centre = Vector(x, y, 2.0 + scene.tool.Height(x, y));
        scene.balls.push_back(ball);
    }
}

Vector LocateFixture::AlongLineOfSight(const QString& ball, double inches) const {
    for (const SimBall& b : scene.balls)
        if (b.name == ball) {
            // The translation of instrumentToTool is the instrument's own position in the tool
            // frame.
            Vector sight = b.centre - scene.instrumentToTool.GetTranslation();
            sight.Normalize();
            return sight * inches;
        }
    ADD_FAILURE() << "no ball " << ball.toStdString();
    return Vector();
}

ProcLocate& LocateFixture::OpenAtLocate(bool guess, const std::map<QString, Vector>& offsets) {
    StartInstrument();
    WriteConnectionFile({"127.0.0.1," + QString::number(InstrumentPort())});
    // Must precede BuildPlan, which writes unmoved nominals if it finds no tool definition and
    // then loads the steps' data.
    WriteToolDefinition(offsets);
    if (guess)
        WriteTransformGuess(GuessOffBy(0.01, Vector(0.03, -0.02, 0.02)));
    BuildPlan();
    context->currentStep = context->imlLocateStep;
    for (int i = 0; i < context->currentStep; ++i)
        context->steps[i]->status = 1;
    runner.messages.clear(); // the settings file's absence, told at start-up
    OpenWindow();
    return Locate();
}

Vector LocateFixture::Aim() const {
    Vector aim;
    EXPECT_TRUE(context->radar->GetPosition(aim));
    return aim;
}

bool LocateFixture::AimsAt(const QString& ball) {
    const Vector aim = Aim(), truth = TrueReading(ball);
    // Azimuth wraps at 360: 359.95 against 0.02 differs by 359.93, which remainder turns into
    // -0.07, within the 0.1. Range is not compared.
    return std::fabs(std::remainder(aim.y - truth.y, 360.0)) < 0.1 && std::fabs(aim.z - truth.z) < 0.1;
}

QStringList LocateFixture::EntriesStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& entry : LogEntries())
        if (entry.startsWith(prefix))
            found << entry;
    return found;
}

QStringList LocateFixture::Files(const QString& pattern) const {
    QStringList files;
    for (const QString& name : GetFilesInDirectory(BackupRecordFolder() + pattern))
        files << "backup: " + name;
    for (const QString& name : GetFilesInDirectory(RecordFolder() + pattern))
        files << "job: " + name;
    return files;
}
