#pragma once
// The tool revaluation's exchange with the analysis application, in three phases:
//  ExtractNominals, before the process window opens: gathers the part's job file, the tool's
//    tooling ball file and the measurement plans into the work folder, runs the analysis once to
//    extract the T1/T2 and tool-surface nominals and hands them to the plan's steps;
//  RegisterToPart, when the results step starts: writes the measurements and runs the analysis
//    again to register them to the part; keeps the results for display;
//  ApplyReValuedBalls, on "Apply new TB": installs the revalued tooling balls as the tool's
//    definition (BallInstall says in which form), removes the override tracking file and keeps
//    backups of everything it changes.
// The analysis application runs as a process of its own; the two meet only through files in the
// work folder (the context's `localPlansFolder`). Every failure is logged and shown as a message.

#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "revalue/BallInstall.h"
#include "zel/ZelText.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class ActionWrapper;

class ToolReValue {
public:
    explicit ToolReValue(ActionWrapper& context);

    // Plan indices of the revaluation steps, set by the plan builder; -1 while the plan has no
    // such step.
    int checklistStep = -1;
    int ballStep = -1;
    int bracketStep = -1;
    int surfaceStep = -1;
    TextFileContainer results; // lines of the registration results file, for display

    ActionWrapper* context; // not owned
    QString extractionPlan = QStringLiteral("TY Data Extraction.mp");
    QString registrationPlan = QStringLiteral("TY Part Registration.mp");
    QStringList planSupportFiles = {QStringLiteral("settings.txt"), QStringLiteral("PlanarFitProfile.tyfit")};
    QString templateSuffix = QStringLiteral("_Template.tyjob");
    QString nominalsFile = QStringLiteral("nominals.dat");
    QString reValuedFile = QStringLiteral("TB_ReValued.csv");
    QString resultsFile = QStringLiteral("registration results.csv");
    QString localBallFile;
    QString localRegistrationPlan;
    QString localTemplate;
    QString analysisExe;
    QString serverBallFile;
    QString serverBallFolder;
    QString localResultsPath;
    QString localReValuedPath;
    LocPointList ballPoints;     // copy of the measured tooling balls
    LocPointList bracketPoints;  // the four T1/T2 points
    ScanPointList surfacePoints; // the tool-surface points
    // After a successful registration: the balls of the tool's definition the analysis did not
    // revalue, and the balls it revalued that the definition lacks; "Apply new TB" changes neither.
    QStringList notRevalued;
    QStringList notDefined;

    // True when the nominal T1/T2 and surface points were read and handed to the plan's steps.
    bool ExtractNominals();
    // True when the analysis reported a successful registration (status 0).
    bool RegisterToPart();
    // True when the revalued tooling balls were installed as the tool's definition. `now` gives
    // the one time stamp of every backup and registration file name.
    bool ApplyReValuedBalls(const QDateTime& now = QDateTime::currentDateTime());

    // Parses the nominals file (see AnalysisFiles::ParseNominals), logging its lines.
    static bool ReadNominalsFile(ActionWrapper& context, const TextFileContainer& file, QString& error,
                                 LocPointList& brackets, ScanPointList& surface);
    // Writes the three measurement files into the work folder, in the part frame of the context's
    // located transform; false as soon as one cannot be written.
    static bool WriteMeasurementFiles(ActionWrapper& context, const LocPointList& balls,
                                      const LocPointList& brackets, const ScanPointList& surface);

private:
    QString WorkFolder() const;
    // Logs "Copying <from> to <to>" and copies the file whole over `to`.
    bool CopyLogged(const QString& from, const QString& to);
    // Logs "MSG BOX: <text>" and shows the text with an OK button; returns false for the caller.
    bool Fail(const QString& text);
    // Removes an earlier answer file of the analysis; false (with its message shown) when one
    // stays, so that a stale answer can never be read as this run's.
    bool RemoveOldAnswer(const QString& path);
    // Launches the analysis with `plan` (a work-folder path) and the job file.
    bool LaunchAnalysis(const QString& plan);
    // Compares the analysis' revalued balls (`reValued`, the file's bytes) with the tool's current
    // definition and logs each ball that an install would leave as it is.
    BallInstall PlanInstall(const QByteArray& reValued);
};
