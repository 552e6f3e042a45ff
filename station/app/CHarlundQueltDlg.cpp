#include "CHarlundQueltDlg.h"

#include "Artwork.h"
#include "ToolCombo.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/ProcessPlans.h"
#include "settings/QueltSettings.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"
#include "zel/ZelWindows.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {
// Shared by all windows of this class, so it can be installed before the window exists; empty
// until SetAdminHandler is called.
CHarlundQueltDlg::AdminHandler adminHandler;

// A framed read-only field for a computed value. The minimum height keeps its row from shrinking
// while the text is empty.
QLabel* SunkenText(QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(align);
    label->setMinimumHeight(22);
    return label;
}

// Puts `text` into the edit only when it differs, so a refresh never moves the cursor of the
// operator who is typing. When the refresh only dropped illegal characters, the cursor stays after
// the same typed characters.
void ShowText(QLineEdit* edit, const QString& text) {
    const QString shown = edit->text();
    if (shown == text)
        return;
    // Must be read before setText, which moves the cursor to the end of the line.
    const int cursor = edit->cursorPosition();
    edit->setText(text);
    // Purifying only the part left of the cursor gives its new place: with the cursor after four
    // characters, one of them illegal, three remain and the cursor goes to 3. For any other new
    // text it stays at the end.
    if (text == StringHelper::PurifyPathname(shown))
        edit->setCursorPosition(StringHelper::PurifyPathname(shown.left(cursor)).size());
}

// Tries the environment first, where an empty variable counts as unset, then the account of the
// effective user. A name is cut to 256 characters; the result is empty when no source has one.
QString SystemUserName() {
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value.left(256);
    }
    // The entry is null for an unknown user id. It lies in storage that the C library reuses, so
    // the name is copied at once.
    if (const passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name).left(256);
    return QString();
}
} // namespace

// Replaces any earlier handler; an empty one brings back the "not installed" message of
// OnAdministration.
void CHarlundQueltDlg::SetAdminHandler(AdminHandler handler) {
    adminHandler = std::move(handler);
}

CHarlundQueltDlg::CHarlundQueltDlg(ActionWrapper& ctx, const QString& versionText, QWidget* parent,
                                   const std::function<JobEntryArtwork()>& artwork)
    : QDialog(parent), context(ctx) {
    setWindowTitle(QStringLiteral("Harlund - QUELT (ORVAN RV9 LR)"));
    BuildControls(versionText);
    new PersistentWnd(this, QStringLiteral("CHarlundQueltDlg"));

    serverPathText->setText(context.serverPath);
    ShowSettingsRevision();
    if (context.settings->demoMode == 1) {
        emblem->hide();
        banner->hide();
        serverPathText->hide();
        creditText->hide();
        setWindowTitle(QStringLiteral("Automated Laser Radar Thickness Measurement Process"));
    }

    refreshTimer = new QTimer(this);
    // Never below a few milliseconds: at time scale 0 the timer would fire at every turn of the
    // event loop and keep the station busy while it waits for the instrument.
    refreshTimer->setInterval(std::max(TimeScale::ScaledMs(0.5), kLeastRefreshMs));
    connect(refreshTimer, &QTimer::timeout, this, &CHarlundQueltDlg::OnTimer);
    refreshTimer->start();

    const QString user = SystemUserName();
    if (!user.isEmpty()) {
        context.AddLogEntry(QStringLiteral("System user name: %1").arg(user));
        entry.userName = user;
    }
    ToControls();
    ShowArtwork(artwork());
}

void CHarlundQueltDlg::ShowArtwork(const JobEntryArtwork& art) {
    setWindowIcon(StationIcon(art.icon));
    emblem->setPixmap(QPixmap::fromImage(art.emblem));
    banner->setPixmap(QPixmap::fromImage(art.banner));
}

CHarlundQueltDlg::~CHarlundQueltDlg() = default;

void CHarlundQueltDlg::BuildControls(const QString& versionText) {
    auto* root = new QHBoxLayout(this);

    // Left: pictures and the version box.
    auto* left = new QVBoxLayout;
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("windowMenu"));
    menuButton->setText(QStringLiteral("Menu"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    menu->addAction(QStringLiteral("&About Harlund - QUELT..."), this, &CHarlundQueltDlg::OnAbout);
    menu->addSeparator();
    menu->addAction(QStringLiteral("QUELT Administration"), this, &CHarlundQueltDlg::OnAdministration);
    menuButton->setMenu(menu);
    left->addWidget(menuButton, 0, Qt::AlignLeft);
    emblem = new QLabel(this);
    emblem->setObjectName(QStringLiteral("emblem"));
    emblem->setAlignment(Qt::AlignCenter);
    banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setAlignment(Qt::AlignCenter);
    left->addWidget(emblem);
    left->addWidget(banner);
    auto* versionBox = new QGroupBox(this);
    auto* versionLayout = new QVBoxLayout(versionBox);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(versionText), versionBox);
    version->setObjectName(QStringLiteral("versionText"));
    version->setAlignment(Qt::AlignCenter);
    creditText =
        new QLabel(QStringLiteral("Laser radar thickness measurement of composite parts"), versionBox);
    creditText->setAlignment(Qt::AlignCenter);
    versionLayout->addWidget(version);
    versionLayout->addWidget(creditText);
    left->addWidget(versionBox);
    root->addLayout(left);

    // Right: the job fields, the process state and the buttons.
    auto* right = new QVBoxLayout;
    auto* jobBox = new QGroupBox(this);
    auto* grid = new QGridLayout(jobBox);
    partEdit = new QLineEdit(jobBox);
    partEdit->setObjectName(QStringLiteral("partNumber"));
    templateText = SunkenText(jobBox);
    templateText->setObjectName(QStringLiteral("measurementTemplate"));
    serialEdit = new QLineEdit(jobBox);
    serialEdit->setObjectName(QStringLiteral("serialNumber"));
    toolCombo = new ToolCombo(jobBox);
    toolCombo->setObjectName(QStringLiteral("toolNumber"));
    userEdit = new QLineEdit(jobBox);
    userEdit->setObjectName(QStringLiteral("userName"));
    const struct {
        const char* label;
        QWidget* field;
    } rows[] = {{"Planning Part Number:", partEdit},
                {"Measurement Template:", templateText},
                {"Serial Number:", serialEdit},
                {"Tool Number:", toolCombo},
                {"User:", userEdit}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.label), jobBox);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.field, row, 1);
        ++row;
    }
    auto* processBox = new QGroupBox(QStringLiteral("Process"), jobBox);
    auto* processLayout = new QVBoxLayout(processBox);
    jobTypeText = SunkenText(processBox, Qt::AlignCenter);
    jobTypeText->setObjectName(QStringLiteral("jobType"));
    resumeText = SunkenText(processBox, Qt::AlignCenter);
    resumeText->setObjectName(QStringLiteral("resumeState"));
    processLayout->addWidget(jobTypeText);
    processLayout->addWidget(resumeText);
    grid->addWidget(processBox, row++, 1);
    grid->setColumnMinimumWidth(1, 300);
    right->addWidget(jobBox);

    serverPathText = new QLabel(this);
    serverPathText->setObjectName(QStringLiteral("serverPath"));
    serverPathText->setAlignment(Qt::AlignCenter);
    settingsRevText = new QLabel(this);
    settingsRevText->setObjectName(QStringLiteral("settingsRevision"));
    settingsRevText->setAlignment(Qt::AlignCenter);
    right->addWidget(serverPathText);
    right->addWidget(settingsRevText);
    lastReportText = new ElidingLabel(this, Qt::ElideMiddle);
    lastReportText->setObjectName(QStringLiteral("lastReport"));
    lastReportText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lastReportText->hide();
    right->addWidget(lastReportText);

    auto* buttons = new QHBoxLayout;
    launchButton = new QPushButton(QStringLiteral("Launch Process"), this);
    launchButton->setDefault(true);
    launchButton->setMinimumHeight(90);
    reValueButton = new QPushButton(QStringLiteral("Revalue Tool"), this);
    reValueButton->setMinimumHeight(90);
    auto* smallButtons = new QVBoxLayout;
    logViewButton = new QPushButton(QStringLiteral("Log View"), this);
    exitButton = new QPushButton(QStringLiteral("Exit QUELT"), this);
    exitButton->setMinimumHeight(48);
    smallButtons->addWidget(logViewButton);
    smallButtons->addStretch();
    smallButtons->addWidget(exitButton);
    buttons->addWidget(launchButton, 2);
    buttons->addWidget(reValueButton, 1);
    buttons->addLayout(smallButtons);
    right->addLayout(buttons);
    root->addLayout(right, 1);

    connect(launchButton, &QPushButton::clicked, this, &CHarlundQueltDlg::OnLaunchProcess);
    connect(reValueButton, &QPushButton::clicked, this, &CHarlundQueltDlg::OnReValue);
    connect(logViewButton, &QPushButton::clicked, this, &CHarlundQueltDlg::OnLogView);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    const auto changed = [this] { fieldsChanged = true; };
    connect(partEdit, &QLineEdit::textEdited, this, changed);
    connect(serialEdit, &QLineEdit::textEdited, this, changed);
    connect(toolCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(toolCombo, &ToolCombo::focusLeft, this, changed);
    connect(toolCombo, &ToolCombo::aboutToDropDown, this, &CHarlundQueltDlg::FillToolList);
}

// Shows the whole of `entry`. The edits go through ShowText to spare the cursor; both launch
// buttons follow the same `canLaunch`, and the report line appears only when it has text.
void CHarlundQueltDlg::ToControls() {
    ShowText(partEdit, entry.partNumber);
    ShowText(serialEdit, entry.serialNumber);
    ShowText(toolCombo->lineEdit(), entry.toolNumber);
    ShowText(userEdit, entry.userName);
    templateText->setText(entry.templateText);
    templateText->setVisible(entry.templateVisible);
    jobTypeText->setText(entry.jobTypeText);
    resumeText->setText(entry.resumeText);
    launchButton->setEnabled(entry.canLaunch);
    reValueButton->setEnabled(entry.canLaunch);
    lastReportText->setText(entry.lastReportText);
    lastReportText->setVisible(!entry.lastReportText.isEmpty());
}

// Reading the controls first keeps the user name on the screen, which the preset does not carry
// and ToControls would otherwise overwrite with an older one.
void CHarlundQueltDlg::PresetJob(const QString& part, const QString& serial, const QString& tool) {
    FromControls();
    entry.partNumber = part;
    entry.serialNumber = serial;
    entry.toolNumber = tool;
    ToControls();
    // Set by hand, because text set by the program emits no textEdited; without it the preset job
    // would not be evaluated.
    fieldsChanged = true;
}

// Takes the text as typed. Cleaning it is left to JobEntry, which does so in Update.
void CHarlundQueltDlg::FromControls() {
    entry.partNumber = partEdit->text();
    entry.serialNumber = serialEdit->text();
    entry.toolNumber = toolCombo->currentText();
    entry.userName = userEdit->text();
}

void CHarlundQueltDlg::OnTimer() {
    if (fieldsChanged)
        UpdateJobFields();
    // Cleared after the update, so a change signal raised while the controls are being written
    // does not start another round.
    fieldsChanged = false;
}

void CHarlundQueltDlg::UpdateJobFields() {
    FromControls();
    entry.Update(context);
    ToControls();
}

// Judges what is on the screen now, not the state of the last tick. The entry shows the message
// for a blank field itself.
bool CHarlundQueltDlg::ValidateJobFields() {
    FromControls();
    return entry.Validate(context);
}

// Runs just before the list drops down, so it matches the part number typed at that moment and the
// files now in its folder.
void CHarlundQueltDlg::FillToolList() {
    FromControls();
    const QString current = toolCombo->currentText();
    // clear() and addItems() both change the current index; unblocked, each would raise
    // `fieldsChanged` though the operator chose nothing.
    const QSignalBlocker block(toolCombo);
    toolCombo->clear();
    toolCombo->addItems(entry.ToolNumbers(context));
    // Filling an empty combo selects its first item, so the operator's own text is put back, even
    // when no listed tool matches it.
    toolCombo->setEditText(current);
}

void CHarlundQueltDlg::ShowSettingsRevision() {
    settingsRevText->setText(QStringLiteral("Settings Rev: %1").arg(context.settings->settingsName));
}

// The launch gets the fields as they stand on the screen, even if no tick has passed since the
// last key. Afterwards the controls show whatever the run left in `entry`.
void CHarlundQueltDlg::OnLaunchProcess() {
    FromControls();
    LaunchProcess(context, entry, this);
    ToControls();
}

// The same round trip as OnLaunchProcess, for the revalue process.
void CHarlundQueltDlg::OnReValue() {
    FromControls();
    LaunchReValue(context, entry, this);
    ToControls();
}

void CHarlundQueltDlg::OnLogView() {
    context.OpenLogViewer();
}

void CHarlundQueltDlg::OnAbout() {
    QDialog about(this);
    about.setWindowTitle(QStringLiteral("About Harlund - QUELT"));
    auto* layout = new QHBoxLayout(&about);
    auto* icon = new QLabel(&about);
    icon->setPixmap(QPixmap::fromImage(DrawEmblem(JobEntryArtwork::kIconSize)));
    layout->addWidget(icon);
    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(QStringLiteral("Harlund - QUELT (ORVAN RV9 LR)"), &about));
    text->addWidget(new QLabel(findChild<QLabel*>(QStringLiteral("versionText"))->text(), &about));
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(ok, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    text->addWidget(ok);
    layout->addLayout(text);
    ModalRunner::Instance().RunModal(about);
}

void CHarlundQueltDlg::OnAdministration() {
    if (adminHandler)
        adminHandler(*this);
    else
        context.ShowMessage(QStringLiteral("QUELT Administration is not installed on this station."));
    // Read again in case the administration changed the settings while it was open.
    ShowSettingsRevision();
}

// A right click opens the menu of the Menu button at the pointer, so both places offer the same
// actions.
void CHarlundQueltDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (auto* button = findChild<QToolButton*>(QStringLiteral("windowMenu")))
        button->menu()->exec(event->globalPos());
}
