/*
 * Cleans the typed job fields, passes them to the context and turns the files found for the job
 * into the texts and the launch flag that the window shows. The context must get the fields before
 * its paths or job state are asked for, since both are derived from them.
 */
#include "app/JobEntry.h"

#include "app/ActionWrapper.h"
#include "app/JobState.h"
#include "data/PartNumberLookup.h"
#include "zel/ZelText.h"

// Returns the planning part number for the typed one, or an empty string when the lookup has none.
QString JobEntry::LookedUpPart(ActionWrapper& context) const {
    QString planning;
    if (context.partLookup->LookupPartNumber(partNumber, planning))
        return PurifyJobIdentifier(planning); // a lookup row is typed text too
    return QString();
}

void JobEntry::Update(ActionWrapper& context) {
    partNumber = PurifyJobIdentifier(partNumber);
    serialNumber = PurifyJobIdentifier(serialNumber);
    toolNumber = PurifyJobIdentifier(toolNumber);
    context.serialNumber = serialNumber;
    context.toolNumber = toolNumber;
    context.userName = userName;
    // Stays false until the state of the new fields is known.
    canLaunch = false;

    const QString planning = LookedUpPart(context);
    templateVisible = !planning.isEmpty();
    templateText = templateVisible ? QStringLiteral("  ") + planning : QString();
    // A looked-up number replaces the typed one for all paths, while `partNumber` keeps what the
    // operator typed.
    context.partNumber = templateVisible ? planning : partNumber;

    const JobState state = DetermineJobState(context.Fields());
    context.postComp = state.postComp;
    context.imlCompleteToolPending = state.imlCompleteToolPending;
    canLaunch = state.canLaunch;
    jobTypeText = state.postComp ? QStringLiteral("Post-Comp") : QStringLiteral("Pre-Comp");
    resumeText = state.imlCompleteToolPending ? QStringLiteral("IML Complete.  Tool Pending.") : QString();
    // Without a tool definition and drive file the type means nothing to the operator, so it is
    // withheld even though the context already has it.
    if (!canLaunch) {
        jobTypeText = QStringLiteral("Unknown");
        resumeText.clear();
    }
}

bool JobEntry::Validate(ActionWrapper& context) const {
    const struct {
        const QString& value;
        const char* message;
    } fields[] = {{userName, "Username cannot be blank."},
                  {toolNumber, "Tool Number cannot be blank."},
                  {partNumber, "Part Number cannot be blank."},
                  {serialNumber, "Serial Number cannot be blank."}};
    // Stops at the first blank field, so the operator gets one message at a time, in the order of
    // the table.
    for (const auto& field : fields) {
        if (StringHelper::IsBlank(field.value)) {
            context.ShowMessage(QString::fromLatin1(field.message), QMessageBox::Ok, QMessageBox::Warning);
            return false;
        }
    }
    return true;
}

QStringList JobEntry::ToolNumbers(ActionWrapper& context) {
    partNumber = PurifyJobIdentifier(partNumber);
    const QString planning = LookedUpPart(context);
    // Set before Paths() is called, because the tool folder depends on the part.
    context.partNumber = planning.isEmpty() ? partNumber : planning;
    const QString folder = context.Paths().toolDefinitionFolder();
    if (folder.isEmpty())
        return {};
    QStringList tools;
    // 7 is the length of "_TB.csv": "T12_TB.csv" has 10 characters and leaves "T12".
    for (const QString& name : GetFilesInDirectory(folder + QStringLiteral("*_TB.csv")))
        tools << name.left(name.size() - 7);
    tools.sort(Qt::CaseInsensitive);
    return tools;
}
