/*
 * Turns the typed job fields into the context's identifiers and works out what the entry window
 * may show and launch. Update cleans the fields, replaces the part number by its looked-up
 * planning number when there is one, and only then asks for the job state, which is determined
 * from the context's fields. Validate and ToolNumbers apply the same cleaning on their own.
 */
#include "process/JobEntry.h"

#include "job/JobState.h"
#include "points/PartNumberLookup.h"
#include "process/ActionWrapper.h"
#include "zel/ZelText.h"

QString JobEntry::LookedUpPart(ActionWrapper& context) const {
    QString planning;
    // An empty result means "not found" to the callers, and a row that cleaning leaves empty
    // counts the same.
    if (context.partLookup->LookupPartNumber(PurifyJobIdentifier(partNumber), planning))
        return PurifyJobIdentifier(planning); // a lookup row is typed text too
    return QString();
}

void JobEntry::DropIllegalCharacters() {
    for (QString* field : {&partNumber, &serialNumber, &toolNumber})
        *field = StringHelper::PurifyPathname(*field);
}

void JobEntry::Update(ActionWrapper& context) {
    const SavedReport& last = context.lastFinishedReport;
    lastReportText.clear();
    if (last.HasReport()) {
        QStringList lines{QStringLiteral("Last finished job: %1").arg(last.job)};
        lines << QStringLiteral("Report: %1")
                     .arg(last.ReportPath().isEmpty() ? QStringLiteral("could not be saved")
                                                      : last.ReportPath());
        if (!last.PdfPath().isEmpty())
            lines << QStringLiteral("PDF: %1").arg(last.PdfPath());
        lastReportText = lines.join(u'\n');
    }
    DropIllegalCharacters();
    context.serialNumber = PurifyJobIdentifier(serialNumber);
    context.toolNumber = PurifyJobIdentifier(toolNumber);
    context.userName = userName;
    canLaunch = false;

    const QString planning = LookedUpPart(context);
    templateVisible = !planning.isEmpty();
    templateText = templateVisible ? QStringLiteral("  ") + planning : QString();
    // The planning number wins over the typed one, which is kept beside it in typedPartNumber
    // without the identifier cleaning.
    context.partNumber = templateVisible ? planning : PurifyJobIdentifier(partNumber);
    context.typedPartNumber = partNumber;

    state = DetermineJobState(context.Fields());
    context.postComp = state.postComp;
    context.imlCompleteToolPending = state.imlCompleteToolPending;
    canLaunch = state.canLaunch;
    jobTypeText = state.postComp ? QStringLiteral("Post-Comp") : QStringLiteral("Pre-Comp");
    resumeText = state.imlCompleteToolPending ? QStringLiteral("IML Complete.  Tool Pending.") : QString();
    // A job that cannot be launched shows neither type nor resume text, whatever the state says
    // about them.
    if (!canLaunch) {
        jobTypeText = QStringLiteral("Unknown");
        resumeText.clear();
    }
}

bool JobEntry::Validate(ActionWrapper& context) const {
    // Identifiers are tested in their cleaned form, so text that cleaning empties counts as blank.
    // The order of the rows decides which message comes first.
    const struct {
        QString value;
        const char* message;
    } fields[] = {{userName, "Username cannot be blank."},
                  {PurifyJobIdentifier(toolNumber), "Tool Number cannot be blank."},
                  {PurifyJobIdentifier(partNumber), "Part Number cannot be blank."},
                  {PurifyJobIdentifier(serialNumber), "Serial Number cannot be blank."}};
    for (const auto& field : fields) {
        if (StringHelper::IsBlank(field.value)) {
            context.ShowMessage(QString::fromLatin1(field.message), QMessageBox::Ok, QMessageBox::Warning);
            return false;
        }
    }
    return true;
}

QStringList JobEntry::ToolNumbers(ActionWrapper& context) {
    DropIllegalCharacters();
    const QString planning = LookedUpPart(context);
    context.partNumber = planning.isEmpty() ? PurifyJobIdentifier(partNumber) : planning;
    const QString folder = context.Paths().toolDefinitionFolder();
    if (folder.isEmpty())
        return {};
    QStringList tools;
    // The folder must end with a separator, since the pattern is appended directly. "_TB.csv" has
    // 7 characters, so "A12_TB.csv" gives "A12".
    for (const QString& name : GetFilesInDirectory(folder + QStringLiteral("*_TB.csv")))
        tools << name.left(name.size() - 7);
    tools.sort(Qt::CaseInsensitive);
    return tools;
}
