/*
 * Shows a settings record in a large form and writes the edited values back into it. Values pass
 * through the dialog's members in both directions: FromRecord and ToRecord move them between
 * record and members, and DoDataExchange moves them between members and edits. The table
 * kNumberFields ties each double field to its control id, name and place in the record, and its
 * order is also the order of the numbers vector. The edits must be built before the first
 * exchange, since they are looked up by id.
 */
#include "admin/DQueltSettings.h"

#include "admin/DChecklists.h"
#include "settings/QueltSettings.h"
#include "zel/ZelWindows.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

// These three edits stay outside kNumberFields because their members are a QString and two ints,
// while the table hands out references to double. Each therefore has its own line in
// BuildControls, FromRecord, ToRecord and DoDataExchange.
constexpr int kSettingsNameId = 1000;
constexpr int kDriftMissLimitId = 1015;
constexpr int kOverrideCountLimitId = 1041;

// One row of the form's number table. The function returns a reference into the record it is
// given, so FromRecord reads and ToRecord writes through the same entry.
struct NumberField {
    int id;
    const char* name;
    double& (*field)(QueltSettings&);
};

// The lambda captures nothing and so converts to the plain function pointer in NumberField. An
// accessor can also reach an array element such as scanBoxDimension[1], which a pointer to a data
// member cannot.
#define QUELT_FIELD(id, name, member)                                                                        \
    {                                                                                                        \
        id, name, [](QueltSettings& s) -> double& { return s.member; }                                       \
    }

// The array size must equal the number of entries. With a larger size the rest would be filled
// with null accessors, which FromRecord would then call. Ids must be unique, also against the
// three constants above, because the edits map keeps one edit per id. A new entry needs a place in
// BuildControls as well, where ids are written out by hand.
const std::array<NumberField, 37> kNumberFields{{
    QUELT_FIELD(1005, "locateBallToleranceSmall", locateBallToleranceSmall),
    QUELT_FIELD(1012, "locateBallToleranceMedium", locateBallToleranceMedium),
    QUELT_FIELD(1016, "locateBallToleranceLarge", locateBallToleranceLarge),
    QUELT_FIELD(1021, "overrideLocateBallTolerance", overrideLocateBallTolerance),
    QUELT_FIELD(1023, "locateRmsToleranceSmall", locateRmsToleranceSmall),
    QUELT_FIELD(1024, "locateRmsToleranceMedium", locateRmsToleranceMedium),
    QUELT_FIELD(1025, "locateRmsToleranceLarge", locateRmsToleranceLarge),
    QUELT_FIELD(1039, "overrideLocateBallRmsTolerance", overrideLocateBallRmsTolerance),
    QUELT_FIELD(1002, "locateQualityThreshold", locateQualityThreshold),
    QUELT_FIELD(1003, "locateToolingBallDiameter", locateToolingBallDiameter),
    QUELT_FIELD(1004, "locateMissOrDiscardLimit", locateMissOrDiscardLimit),
    QUELT_FIELD(1040, "overrideMissOrDiscardLimit", overrideMissOrDiscardLimit),
    QUELT_FIELD(1008, "scanQualityThreshold", scanQualityThreshold),
    QUELT_FIELD(1011, "scanOutlierSigmaLevel", scanOutlierSigmaLevel),
    QUELT_FIELD(1028, "scanIncidenceAngle1", scanIncidenceAngle[0]),
    QUELT_FIELD(1032, "scanIncidenceAngle2", scanIncidenceAngle[1]),
    QUELT_FIELD(1036, "scanIncidenceAngle3", scanIncidenceAngle[2]),
    QUELT_FIELD(1007, "scanBoxDimension1", scanBoxDimension[0]),
    QUELT_FIELD(1029, "scanBoxDimension2", scanBoxDimension[1]),
    QUELT_FIELD(1033, "scanBoxDimension3", scanBoxDimension[2]),
    QUELT_FIELD(1009, "scanStacking1", scanStacking[0]),
    QUELT_FIELD(1030, "scanStacking2", scanStacking[1]),
    QUELT_FIELD(1034, "scanStacking3", scanStacking[2]),
    QUELT_FIELD(1010, "scanNumPoints1", scanNumPoints[0]),
    QUELT_FIELD(1031, "scanNumPoints2", scanNumPoints[1]),
    QUELT_FIELD(1035, "scanNumPoints3", scanNumPoints[2]),
    QUELT_FIELD(1017, "opCheckLinearityTolerance", opCheckLinearityTolerance),
    QUELT_FIELD(1018, "opCheckFlipTestRangeTolerance", opCheckFlipTestRangeTolerance),
    QUELT_FIELD(1019, "opCheckFlipTestAzTolerance", opCheckFlipTestAzTolerance),
    QUELT_FIELD(1020, "opCheckFlipTestElTolerance", opCheckFlipTestElTolerance),
    QUELT_FIELD(1013, "driftFailureLimit", driftFailureLimit),
    QUELT_FIELD(1037, "driftWarningLimit", driftWarningLimit),
    QUELT_FIELD(1038, "driftAboveWarningLimit", driftAboveWarningLimit),
    QUELT_FIELD(1014, "driftQualityThreshold", driftQualityThreshold),
    QUELT_FIELD(1022, "filmThickness", filmThickness),
    QUELT_FIELD(1026, "smallToolSize", smallToolSize),
    QUELT_FIELD(1027, "mediumToolSize", mediumToolSize),
}};

#undef QUELT_FIELD

QPushButton* Button(QWidget* parent, const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// numbers gets its full length here because FromRecord and ToRecord index it without growing it.
// The order in the body matters: the edits must exist before the exchange looks them up, and the
// members must hold the record's values before they are shown.
DQueltSettings::DQueltSettings(QueltSettings* record, QWidget* parent)
    : QDialog(parent), settings(record), numbers(kNumberFields.size(), 0.0) {
    setWindowTitle(QStringLiteral("QUELT System Settings"));
    BuildControls();
    FromRecord();
    DataExchange toControls(false);
    DoDataExchange(toControls);
}

// Works in two stages: first every edit is created and entered in the map by id, then the groups
// fetch them with EditById. EditById uses at(), so an id that was never added throws
// std::out_of_range instead of placing nothing.
void DQueltSettings::BuildControls() {
    auto addEdit = [this](int id, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setFixedWidth(90);
        // Adding an id twice would replace the pointer of the first edit, which would stay a child
        // of the dialog without a place in the layout.
        edits[id] = edit;
    };
    addEdit(kSettingsNameId, QStringLiteral("settingsName"));
    for (const NumberField& f : kNumberFields)
        addEdit(f.id, QLatin1String(f.name));
    addEdit(kDriftMissLimitId, QStringLiteral("driftMissLimit"));
    addEdit(kOverrideCountLimitId, QStringLiteral("overrideCountLimit"));
    // setFixedWidth in addEdit set both limits to 90. Raising the maximum again lets the name
    // field grow with the dialog while the others keep their width.
    EditById(kSettingsNameId)->setMinimumWidth(90);
    EditById(kSettingsNameId)->setMaximumWidth(QWIDGETSIZE_MAX);

    // Builds a titled box with one labelled row per pair. Adding an edit to the box's layout also
    // moves it from the dialog to the box as its parent, so Edit and FieldNames use the map and do
    // not depend on the widget tree.
    auto group = [](QWidget* parent, const QString& title,
                    std::initializer_list<std::pair<const char*, QLineEdit*>> rows) {
        auto* box = new QGroupBox(title, parent);
        auto* form = new QFormLayout(box);
        for (const auto& [label, edit] : rows)
            form->addRow(QString::fromUtf8(label), edit);
        return box;
    };

    // Locate, with its two tolerance sub-groups.
    auto* locate = new QGroupBox(QStringLiteral("Locate"), this);
    auto* locateLayout = new QVBoxLayout(locate);
    locateLayout->addWidget(group(locate, QStringLiteral("Individual Tooling Ball Tolerance"),
                                  {{"Small Tool:", EditById(1005)},
                                   {"Medium Tool:", EditById(1012)},
                                   {"Large Tool:", EditById(1016)},
                                   {"Override Tolerance:", EditById(1021)}}));
    locateLayout->addWidget(group(locate, QStringLiteral("Fit RMS Tolerance"),
                                  {{"Small Tool:", EditById(1023)},
                                   {"Medium Tool:", EditById(1024)},
                                   {"Large Tool:", EditById(1025)},
                                   {"Override RMS Tolerance:", EditById(1039)}}));
    // Created without a parent; addLayout below hands it to the locate box, and the edits in it
    // follow.
    auto* locateForm = new QFormLayout;
    locateForm->addRow(QStringLiteral("Quality Threshold:"), EditById(1002));
    locateForm->addRow(QStringLiteral("Tooling Ball Diameter:"), EditById(1003));
    locateForm->addRow(QStringLiteral("Miss or Discard %:"), EditById(1004));
    locateForm->addRow(QStringLiteral("Override Miss or Discard %:"), EditById(1040));
    locateLayout->addLayout(locateForm);

    auto* scan = group(this, QStringLiteral("Scan Settings"),
                       {{"Quality Threshold:", EditById(1008)}, {"Outlier Sigma Level:", EditById(1011)}});

    // Regions 1, 2 and 3 from left to right; the third angle is the limit for measurement.
    auto* adaptive = new QGroupBox(QStringLiteral("Adaptive Scan Settings"), this);
    auto* grid = new QGridLayout(adaptive);
    grid->addWidget(new QLabel(QStringLiteral("Limit for measurement"), adaptive), 0, 3);
    // One line per quantity, with the ids of regions 1 to 3 in order. The ids are not consecutive,
    // so they cannot be worked out from the column.
    const std::array<std::pair<const char*, std::array<int, 3>>, 4> regionRows{{
        {"Incidence Limit (<=):", {1028, 1032, 1036}},
        {"Box Dimension:", {1007, 1029, 1033}},
        {"Stacking:", {1009, 1030, 1034}},
        {"Number of Points:", {1010, 1031, 1035}},
    }};
    // Grid row 0 holds the heading and column 0 the labels, hence the +1 on both. For row 1 and
    // column 2 the id is 1033, scanBoxDimension3, and it lands in grid row 2, column 3.
    for (int row = 0; row < static_cast<int>(regionRows.size()); ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(regionRows[row].first), adaptive), row + 1, 0);
        for (int column = 0; column < 3; ++column)
            grid->addWidget(EditById(regionRows[row].second[column]), row + 1, column + 1);
    }
    checklistsButton = Button(adaptive, QStringLiteral("Checklists"), QStringLiteral("checklistsButton"));
    // The four quantities fill grid rows 1 to 4, so row 5 is the first free one. A fifth quantity
    // would have to move this button down.
    grid->addWidget(checklistsButton, 5, 3);

    auto* toolSize = group(this, QStringLiteral("Tool Size (based on farthest distance between TB)"),
                           {{"Small Tool (<):", EditById(1026)}, {"Medium Tool (<):", EditById(1027)}});
    auto* opCheck = group(this, QStringLiteral("Op-Check"),
                          {{"Linearity Tolerance:", EditById(1017)},
                           {"Flip Range Tolerance:", EditById(1018)},
                           {"Flip Az Tolerance:", EditById(1019)},
                           {"Flip El Tolerance:", EditById(1020)}});
    auto* drift = group(this, QStringLiteral("Drift"),
                        {{"Failure Limit:", EditById(1013)},
                         {"Warning Limit:", EditById(1037)},
                         {"Above Warning Limit %:", EditById(1038)},
                         {"Quality Threshold:", EditById(1014)},
                         {"Miss Limit:", EditById(kDriftMissLimitId)}});
    auto* thickness = group(this, QStringLiteral("Thickness"), {{"Film Thickness:", EditById(1022)}});
    auto* overrideForm = new QFormLayout;
    overrideForm->addRow(QStringLiteral("Tolerance Override Limit:"), EditById(kOverrideCountLimitId));

    okButton = Button(this, QStringLiteral("OK"), QStringLiteral("okButton"));
    restoreDefaultsButton =
        Button(this, QStringLiteral("Restore Defaults"), QStringLiteral("restoreDefaultsButton"));
    cancelButton = Button(this, QStringLiteral("Cancel"), QStringLiteral("cancelButton"));
    defaultButton = Button(this, QStringLiteral("Def But"), QStringLiteral("defaultButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them. A button added to this dialog later has to join this list.
    for (QPushButton* b : {okButton, restoreDefaultsButton, checklistsButton, cancelButton})
        b->setAutoDefault(false);
    // The default button is hidden and QDialog clicks the default button on Enter only when it is
    // visible, so the key ends here. Nothing is connected to its click either.
    defaultButton->setDefault(true);
    defaultButton->setVisible(false);
    connect(okButton, &QPushButton::clicked, this, &DQueltSettings::OnOK);
    connect(restoreDefaultsButton, &QPushButton::clicked, this, &DQueltSettings::OnRestoreDefaults);
    connect(checklistsButton, &QPushButton::clicked, this, &DQueltSettings::OnChecklists);
    // Rejecting does not undo what "Restore Defaults" or "Checklists" already changed in the
    // record. The owner of the record has to drop it, as DQueltAdmin::OnEditSettings does with its
    // copy.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Settings Name/Revision:"), EditById(kSettingsNameId));
    auto* left = new QVBoxLayout;
    left->addWidget(locate);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(scan);
    middle->addWidget(adaptive);
    middle->addWidget(toolSize);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(opCheck);
    right->addWidget(drift);
    right->addWidget(thickness);
    right->addLayout(overrideForm);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(restoreDefaultsButton);
    buttons->addWidget(cancelButton);
    // A hidden widget takes no room in the layout, so the row shows three buttons.
    buttons->addWidget(defaultButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

// Compares object names exactly, case included. The map is keyed by id, so this is a walk over all
// edits.
QLineEdit* DQueltSettings::Edit(const QString& fieldName) const {
    for (const auto& [id, edit] : edits)
        if (edit->objectName() == fieldName)
            return edit;
    return nullptr;
}

// The names come in ascending order of control id, not in the order of the table or the form:
// settingsName (1000), locateQualityThreshold (1002), locateToolingBallDiameter (1003) and so on.
QStringList DQueltSettings::FieldNames() const {
    QStringList names;
    for (const auto& [id, edit] : edits)
        names << edit->objectName();
    return names;
}

// The checklists have no members here; they stay in the record and OnChecklists works on them
// there.
void DQueltSettings::FromRecord() {
    settingsName = settings->settingsName;
    for (size_t i = 0; i < kNumberFields.size(); ++i)
        numbers[i] = kNumberFields[i].field(*settings);
    driftMissLimit = settings->driftMissLimit;
    overrideCountLimit = settings->overrideCountLimit;
}

// Leaves the checklists alone, so lists accepted earlier through "Checklists" survive "OK". Call
// it only after an exchange that did not fail, or rejected input could reach the record.
void DQueltSettings::ToRecord() {
    settings->settingsName = settingsName;
    for (size_t i = 0; i < kNumberFields.size(); ++i)
        kNumberFields[i].field(*settings) = numbers[i];
    settings->driftMissLimit = driftMissLimit;
    settings->overrideCountLimit = overrideCountLimit;
}

// The same calls serve both directions; the DataExchange decides whether members go to the edits
// (false) or edits to the members (true). numbers[i] belongs to the edit of kNumberFields[i], the
// same pairing as in FromRecord and ToRecord.
void DQueltSettings::DoDataExchange(DataExchange& dx) {
    using ZELDDXFunctions::DDX_TextZEL;
    DDX_TextZEL(dx, EditById(kSettingsNameId), settingsName);
    for (size_t i = 0; i < kNumberFields.size(); ++i)
        DDX_TextZEL(dx, EditById(kNumberFields[i].id), numbers[i]);
    DDX_TextZEL(dx, EditById(kDriftMissLimitId), driftMissLimit);
    DDX_TextZEL(dx, EditById(kOverrideCountLimitId), overrideCountLimit);
}

// The record is reset first and then shown by way of the members. Anything typed but not yet
// confirmed is overwritten in the edits.
void DQueltSettings::OnRestoreDefaults() {
    settings->SetDefaults();
    FromRecord();
    DataExchange toControls(false);
    DoDataExchange(toControls);
}

// Starts from the lists in the record, so a second visit shows what the first one accepted. Values
// typed into the edits of this dialog are neither read nor changed.
void DQueltSettings::OnChecklists() {
    DChecklists checklists(settings->checklistPreIml, settings->checklistPreTool, settings->checklistPostIml,
                           settings->checklistPostTool, this);
    if (ModalRunner::Instance().RunModal(checklists) != QDialog::Accepted)
        return;
    settings->checklistPreIml = checklists.preIml;
    settings->checklistPreTool = checklists.preTool;
    settings->checklistPostIml = checklists.postIml;
    settings->checklistPostTool = checklists.postTool;
}

// The record is touched only after the whole exchange has succeeded. After a failure some members
// may already hold new values, but that does no harm: the next "OK" reads all edits again, and
// "Restore Defaults" refills the members from the record.
void DQueltSettings::OnOK() {
    DataExchange fromControls(true);
    DoDataExchange(fromControls);
    if (fromControls.Failed())
        return;
    ToRecord();
    accept();
}
