#pragma once
// The two runs the station asks of the analysis application. Both are started as
//   tessaly-standin /MP "<plan path>" "<job file path>"
// in the work folder, and answer only through files written there, each whole under a temporary
// name and then renamed into place.
//
// The plan's file name picks the run: "TY Data Extraction.mp" extracts the nominals,
// "TY Part Registration.mp" registers the measurements (letter case ignored). The plan's content
// is not read, but the plan must exist.

#include <QString>
#include <QStringList>

namespace Standin {

inline const QString kExtractionPlan = QStringLiteral("TY Data Extraction.mp");
inline const QString kRegistrationPlan = QStringLiteral("TY Part Registration.mp");
inline const QString kNominalsFile = QStringLiteral("nominals.dat");
inline const QString kReValuedFile = QStringLiteral("TB_ReValued.csv");
inline const QString kResultsFile = QStringLiteral("registration results.csv");
inline const QString kBallMeasurements = QStringLiteral("TB_Measurements.csv");
inline const QString kBracketMeasurements = QStringLiteral("T1_T2_Measurements.csv");
inline const QString kSurfaceMeasurements = QStringLiteral("Surface_Measurements.csv");

// Status written into the answer files and returned as the exit code.
enum Status {
    Success = 0,
    BadCommandLine = 1,
    BadJob = 2,
    BadMeasurements = 3,
    FitFailed = 4,
    WriteFailed = 5
};

struct Outcome {
    int status = Success;
    QString message; // one line, for the operator
};

// Extraction: nominals.dat with status 0, a message, the four T1/T2 points (name, x, y, z) and
// every surface point (name, x, y, z, i, j, k). A job that cannot be used gives nominals.dat with
// its status and the message on line 2.
Outcome RunExtraction(const QString& workFolder, const QString& jobPath);

// Registration: reads the three measurement files from the work folder, fits, writes
// TB_ReValued.csv (a tool definition file: the header row "Name,X,Y,Z", then each measured ball
// carried by the correction as name, x, y, z with six decimals) and then
// "registration results.csv" (line 1: status, "Status"; then value, name rows). A failure
// writes only the results file, status and message on line 1, and removes no earlier file.
Outcome RunRegistration(const QString& workFolder, const QString& jobPath);

// Parses the command line (program arguments without the program) and runs the plan it names.
Outcome Run(const QStringList& arguments, const QString& workFolder);

} // namespace Standin
