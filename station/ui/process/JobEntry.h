#pragma once
// What the job entry window shows and does, without the window: the typed job fields, their
// cleaning, the part number lookup, the job state and the launch condition.

#include "job/JobState.h"

#include <QString>
#include <QStringList>

class ActionWrapper;

class JobEntry {
public:
    // As typed in the window's four fields. Characters that no file name may hold are dropped from
    // part, serial and tool number as soon as the fields are read; the rest of the cleaning
    // (blanks and dots at the ends, device names: PurifyJobIdentifier) applies where an identifier
    // is used, in the context, never to the text the operator is typing.
    QString partNumber, serialNumber, toolNumber, userName;

    // Display state after Update.
    bool canLaunch = false;
    bool templateVisible = false;
    QString templateText; // two blanks and the looked-up planning part number
    QString jobTypeText;  // "Pre-Comp", "Post-Comp" or "Unknown"
    QString resumeText;   // "IML Complete.  Tool Pending." or empty
    JobState state;       // of the job the fields name, after Update
    // The last thickness job finished in this run of the station and where its report is
    // ("Last finished job: <part> <serial>", "Report: <path>", "PDF: <path>"); empty before one.
    QString lastReportText;

    // Drops illegal characters from the fields, copies the cleaned identifiers into the context,
    // looks the part number up, determines the job state and the display state.
    void Update(ActionWrapper& context);
    // The first field that is blank once cleaned ends the check with its message (logged and
    // shown); true when all are filled.
    bool Validate(ActionWrapper& context) const;
    // Tool numbers of the part's tool definitions (file names without "_TB.csv"), sorted.
    QStringList ToolNumbers(ActionWrapper& context);

private:
    void DropIllegalCharacters();
    QString LookedUpPart(ActionWrapper& context) const;
};
