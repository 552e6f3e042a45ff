#pragma once
// A process window opened at the IML "Measure Tooling Balls" of the thickness plan (the checks and
// the checklist done), on a simulator whose scene and tool definition the test chose.

#include "StepsFixture.h"

#include "process/ProcLocate.h"

#include <QColor>

class LocateFixture : public StepsFixture {
protected:
    // Replaces the scene's balls by `count` balls spread over the tool, 2 in. above its surface.
    void UseBalls(int count);
    // The nominal offset that puts a ball `inches` farther along the instrument's line of sight: the
    // beam aimed at that nominal still meets the ball.
    Vector AlongLineOfSight(const QString& ball, double inches) const;

    // Starts the instrument, writes the tool definition (nominals moved by `offsets`) and, with
    // `guess`, a transform guess a few hundredths off, builds the plan and opens the window at the
    // IML locate.
    ProcLocate& OpenAtLocate(bool guess = true, const std::map<QString, Vector>& offsets = {});
    ProcLocate& Locate() const { return *context->StepAs<ProcLocate>(context->imlLocateStep); }

    // Where the instrument aims now (range, azimuth, elevation).
    Vector Aim() const;
    bool AimsAt(const QString& ball);

    QStringList EntriesStartingWith(const QString& prefix) const;
    QStringList Files(const QString& pattern) const; // in both record folders, "backup: " or "job: " first
    QString RecordFolder() const { return root + "Serial_Jobs/PN/S1/QUELT/"; }
    QString BackupRecordFolder() const { return root + "QUELT_Backup/Serial_Jobs/PN/S1/QUELT/"; }

    static inline const QColor kPromptColour{200, 200, 0};
};
