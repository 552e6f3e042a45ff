// The bench window: group boxes in four columns under the Initialize() strip, the log across the
// bottom. Every control is registered under its control id.

#include "RadbenchDlg.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Width in pixels of an ordinary value edit. BuildConnectGroup() doubles it for the host name, 2 *
// 84 = 168.
constexpr int kEditWidth = 84;

// The box has no parent yet. It gets one when the layout it is put into belongs to a widget, so a
// box that is built but never added to a layout would leak.
QGroupBox* Group(const QString& title) {
    auto* box = new QGroupBox(title);
    return box;
}

// Buttons side by side, each taking an equal share of the row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The buttons stay without a parent until the returned row is set on, or nested in, the layout
    // of a group box, which then owns them.
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// Takes groups that were just built and stacks them from top to bottom in the order given.
QVBoxLayout* Column(std::initializer_list<QWidget*> groups) {
    auto* column = new QVBoxLayout;
    for (QWidget* g : groups)
        column->addWidget(g);
    // The stretch takes up the spare height. Without it the groups of a short column would be
    // pulled apart to match the tallest column beside it.
    column->addStretch(1);
    return column;
}
} // namespace

// Joins a control to its id in two ways: the object name, for example "button" and 1003 give
// "button1003", and the entry in the controls map. The map does not own the widget; the Qt parent
// does. An id used twice would silently replace the first entry, so each id belongs to one
// control.
void CRadbenchDlg::Register(int id, QWidget* control, const char* kind) {
    control->setObjectName(QString::fromLatin1(kind) + QString::number(id));
    controls[id] = control;
}

// Creates and registers a button but does not place it; the caller must add the result to a
// layout. The handler is a member function pointer without arguments, so a handler has to get its
// values from the dialog's fields.
QPushButton* CRadbenchDlg::AddButton(int id, const QString& caption, Handler handler) {
    auto* button = new QPushButton(caption);
    // Enter in a field must not press some button: the bench has no default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    Register(id, button, "button");
    // The click goes through Run() and not straight to the handler, because Run() carries out a
    // close that was asked for while the handler was busy. Naming this as the context object drops
    // the connection when the dialog is destroyed.
    connect(button, &QPushButton::clicked, this, [this, handler] { Run(handler); });
    return button;
}

// Uses two neighbouring grid cells: the label goes in the given column and the edit in the next,
// so a second pair in the same row must start at column + 2. The edit starts empty, since moving
// member values into the edits is the task of UpdateData(). It also has no validator and accepts
// whatever is typed.
QLineEdit* CRadbenchDlg::AddEdit(int id, QGridLayout* grid, int row, int column, const QString& label) {
    auto* edit = new QLineEdit;
    edit->setFixedWidth(kEditWidth);
    edit->setAlignment(Qt::AlignRight);
    Register(id, edit, "edit");
    auto* caption = new QLabel(label);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, column, Qt::AlignRight);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

QComboBox* CRadbenchDlg::AddRegionList(int id) {
    auto* list = new QComboBox;
    // The order of these entries must agree with regionOfPosition: position 0 (Region12) is region
    // 1, position 1 (Region23) is region 2 and position 2 (Region34) is region 3. An entry added
    // or moved here needs the same change in that map.
    list->addItems({QStringLiteral("Region12"), QStringLiteral("Region23"), QStringLiteral("Region34")});
    list->setCurrentIndex(0);
    Register(id, list, "combo");
    return list;
}

// Creates the whole widget tree and installs the dialog's main layout. A widget can have one
// layout, so this must run once per dialog, and before anything looks up a control or writes to
// the log list.
void CRadbenchDlg::BuildControls() {
    auto* columns = new QHBoxLayout;
    columns->addLayout(
        Column({BuildConnectGroup(), BuildStatusWindowGroup(), BuildPositionGroup(), BuildLaserGroup()}));
    columns->addLayout(
        Column({BuildMeasureHereGroup(), BuildMeasureThereGroup(), BuildSviGroup(), BuildLoopGroup()}));
    columns->addLayout(
        Column({BuildFocusGroup(), BuildCameraGroup(), BuildManualOpCheckGroup(), BuildAutoOpCheckGroup()}));

    // STOP! uses the same Run() path as the other buttons. A click delivered while another handler
    // is still waiting therefore starts a second Run() inside the first, and Run() has to cope
    // with that nesting.
    auto* stop = AddButton(IDC_STOP, QStringLiteral("STOP!"), &CRadbenchDlg::OnStop);
    stop->setMinimumHeight(56);
    // The disabled state needs its own colour here, because the plain QPushButton rule would
    // otherwise keep the strong red on a button that cannot be pressed.
    stop->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #c62828; color: white; font-weight: bold; font-size: 18pt;"
        " border: 2px solid #7f0000; border-radius: 6px; }"
        "QPushButton:pressed { background-color: #8e0000; }"
        "QPushButton:disabled { background-color: #d8a0a0; }"));
    auto* spawn = AddButton(IDC_SPAWN, QStringLiteral("Spawn new Dialog"), &CRadbenchDlg::OnSpawn);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildVideoGroup());
    right->addSpacing(12);
    right->addWidget(stop);
    right->addSpacing(12);
    right->addWidget(spawn);
    right->addStretch(1);
    columns->addLayout(right);

    // Constructing the layout with this installs it on the dialog. Adding the nested layouts below
    // then hands their so far parentless widgets to the dialog.
    auto* main = new QVBoxLayout(this);
    main->addWidget(BuildInitializeGroup());
    main->addLayout(columns);
    // The log is the one item with a stretch factor, so extra window height goes to the log and
    // not to the controls above it.
    main->addWidget(BuildLogGroup(), 1);

    aboutAction = new QAction(QStringLiteral("&About RadbenchApp..."), this);
    aboutAction->setShortcut(QKeySequence::HelpContents);
    connect(aboutAction, &QAction::triggered, this, &CRadbenchDlg::ShowAbout);
    // Adding the action to the dialog makes its shortcut work and also supplies the context menu,
    // since the ActionsContextMenu policy below builds that menu from the widget's own actions.
    addAction(aboutAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QGroupBox* CRadbenchDlg::BuildInitializeGroup() {
    auto* box = Group(QStringLiteral("Initialize() -- MUST DO THIS FIRST BEFORE DOING ANYTHING ELSE!"));
    auto* rv7 = new QRadioButton(QStringLiteral("kRV7"));
    auto* rv8 = new QRadioButton(QStringLiteral("kRV8"));
    Register(IDC_RV7, rv7, "radio");
    Register(IDC_RV8, rv8, "radio");
    // The radio buttons have no parent at this point, so the button group is what makes them
    // exclude each other. The box owns the group, while the buttons become children of the box
    // through the row.
    auto* group = new QButtonGroup(box);
    group->addButton(rv7);
    group->addButton(rv8);
    // One choice is set from the start, and an exclusive group does not let the user clear it, so
    // there is no state without a hardware class. Changing the choice runs no handler by itself.
    rv7->setChecked(true);
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("Hardware class:")));
    row->addWidget(rv7);
    row->addWidget(rv8);
    row->addSpacing(24);
    row->addWidget(AddButton(IDC_INITIALIZE, QStringLiteral("Initialize()"), &CRadbenchDlg::OnInitialize));
    row->addStretch(1);
    return box;
}

QGroupBox* CRadbenchDlg::BuildConnectGroup() {
    auto* box = Group(QStringLiteral("Connect"));
    auto* grid = new QGridLayout(box);
    // The second setFixedWidth() replaces the width that AddEdit() has just set.
    AddEdit(IDC_HOST, grid, 0, 0, QStringLiteral("Host"))->setFixedWidth(2 * kEditWidth);
    AddEdit(IDC_PORT, grid, 1, 0, QStringLiteral("Port"));
    // Edit() finds the control by its id, so this line must come after the AddEdit() call that
    // registers it. Text reads better from the left than the right alignment used for numbers.
    Edit(IDC_HOST)->setAlignment(Qt::AlignLeft);
    // The last four numbers are row, column, row span and column span: row 2, starting at column
    // 0, one row high and two columns wide, so the button lies under both the label and the edit.
    grid->addWidget(AddButton(IDC_CONNECT, QStringLiteral("Connect()"), &CRadbenchDlg::OnConnect), 2, 0, 1,
                    2);
    grid->addWidget(AddButton(IDC_CONNECT_WITH_DIALOG, QStringLiteral("ConnectWithDialog()"),
                              &CRadbenchDlg::OnConnectWithDialog),
                    3, 0, 1, 2);
    grid->addWidget(AddButton(IDC_DISCONNECT, QStringLiteral("Disconnect()"), &CRadbenchDlg::OnDisconnect), 4,
                    0, 1, 2);
    return box;
}

QGroupBox* CRadbenchDlg::BuildStatusWindowGroup() {
    auto* box = Group(QStringLiteral("StatusWindowSetVisible"));
    box->setLayout(
        ButtonRow({AddButton(IDC_STATUS_SHOW, QStringLiteral("Show"), &CRadbenchDlg::OnStatusShow),
                   AddButton(IDC_STATUS_HIDE, QStringLiteral("Hide"), &CRadbenchDlg::OnStatusHide)}));
    return box;
}

// Fields fill rows 0 to 2 and buttons rows 3 to 5. The row numbers are literals, so a field added
// between them means renumbering the buttons, or two widgets will share a cell.
QGroupBox* CRadbenchDlg::BuildPositionGroup() {
    auto* box = Group(QStringLiteral("SetPosition"));
    auto* grid = new QGridLayout(box);
    AddEdit(IDC_POS_AZ, grid, 0, 0, QStringLiteral("Az"));
    AddEdit(IDC_POS_EL, grid, 1, 0, QStringLiteral("El"));
    AddEdit(IDC_POS_RANGE, grid, 2, 0, QStringLiteral("Range"));
    grid->addWidget(
        AddButton(IDC_SET_POSITION, QStringLiteral("SetPosition()"), &CRadbenchDlg::OnSetPosition), 3, 0, 1,
        2);
    grid->addWidget(
        AddButton(IDC_GET_POSITION, QStringLiteral("GetPosition()"), &CRadbenchDlg::OnGetPosition), 4, 0, 1,
        2);
    grid->addWidget(AddButton(IDC_HOME, QStringLiteral("Home()"), &CRadbenchDlg::OnHome), 5, 0, 1, 2);
    return box;
}

QGroupBox* CRadbenchDlg::BuildLaserGroup() {
    auto* box = Group(QStringLiteral("SetRedLaserIntensity"));
    auto* grid = new QGridLayout(box);
    // The range in the label is just text for the user. The edit itself does not enforce it; range
    // checks happen when UpdateData() reads the fields.
    AddEdit(IDC_LASER_VALUE, grid, 0, 0, QStringLiteral("Value (0-100)"));
    grid->addWidget(AddButton(IDC_SET_LASER, QStringLiteral("SetRedLaserIntensity()"),
                              &CRadbenchDlg::OnSetRedLaserIntensity),
                    1, 0, 1, 2);
    return box;
}

QGroupBox* CRadbenchDlg::BuildMeasureHereGroup() {
    auto* box = Group(QStringLiteral("MeasureToolingBallHere"));
    auto* grid = new QGridLayout(box);
    AddEdit(IDC_HERE_RADIUS, grid, 0, 0, QStringLiteral("Radius"));
    grid->addWidget(AddButton(IDC_MEASURE_HERE, QStringLiteral("MeasureToolingBallHere()"),
                              &CRadbenchDlg::OnMeasureToolingBallHere),
                    1, 0, 1, 2);
    return box;
}

QGroupBox* CRadbenchDlg::BuildMeasureThereGroup() {
    auto* box = Group(QStringLiteral("MeasureToolingBallThere"));
    auto* grid = new QGridLayout(box);
    // This radius has its own id and its own member, separate from the one in the
    // MeasureToolingBallHere group, so typing in one leaves the other unchanged.
    AddEdit(IDC_THERE_RADIUS, grid, 0, 0, QStringLiteral("Radius"));
    AddEdit(IDC_THERE_AZ, grid, 1, 0, QStringLiteral("Az"));
    AddEdit(IDC_THERE_EL, grid, 2, 0, QStringLiteral("El"));
    AddEdit(IDC_THERE_RANGE, grid, 3, 0, QStringLiteral("Range"));
    grid->addWidget(AddButton(IDC_MEASURE_THERE, QStringLiteral("MeasureToolingBallThere()"),
                              &CRadbenchDlg::OnMeasureToolingBallThere),
                    4, 0, 1, 2);
    return box;
}

// The grid holds two label and edit pairs per row: columns 0 and 1 for the first point, 2 and 3
// for the second. The headings sit in columns 1 and 3 so that they stand above the edits, and the
// button spans all four columns.
QGroupBox* CRadbenchDlg::BuildSviGroup() {
    auto* box = Group(QStringLiteral("MeasureSVI"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Point1")), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Point2")), 0, 3, Qt::AlignHCenter);
    AddEdit(IDC_SVI_AZ1, grid, 1, 0, QStringLiteral("Az"));
    AddEdit(IDC_SVI_EL1, grid, 2, 0, QStringLiteral("El"));
    AddEdit(IDC_SVI_RANGE1, grid, 3, 0, QStringLiteral("Range"));
    AddEdit(IDC_SVI_AZ2, grid, 1, 2, QStringLiteral("Az"));
    AddEdit(IDC_SVI_EL2, grid, 2, 2, QStringLiteral("El"));
    AddEdit(IDC_SVI_RANGE2, grid, 3, 2, QStringLiteral("Range"));
    // From here on the fields belong to the measurement as a whole and not to one point, although
    // they stand in the same columns as the points above.
    AddEdit(IDC_SVI_BOXDIM, grid, 4, 0, QStringLiteral("BoxDim"));
    AddEdit(IDC_SVI_STACKING, grid, 4, 2, QStringLiteral("Stacking"));
    AddEdit(IDC_SVI_NUMPTS, grid, 5, 0, QStringLiteral("NumPts"));
    grid->addWidget(AddButton(IDC_MEASURE_SVI, QStringLiteral("MeasureSVI()"), &CRadbenchDlg::OnMeasureSVI),
                    6, 0, 1, 4);
    return box;
}

QGroupBox* CRadbenchDlg::BuildLoopGroup() {
    auto* box = Group(QStringLiteral("Tight Measure Loop"));
    auto* grid = new QGridLayout(box);
    AddEdit(IDC_LOOP_COUNT, grid, 0, 0, QStringLiteral("# Measurements"));
    // Three buttons do not fit the two-column grid, so they get a row layout of their own that is
    // nested across both columns.
    auto* row =
        ButtonRow({AddButton(IDC_LOOP_HERE, QStringLiteral("ToolingBallHere"), &CRadbenchDlg::OnLoopHere),
                   AddButton(IDC_LOOP_THERE, QStringLiteral("ToolingBallThere"), &CRadbenchDlg::OnLoopThere),
                   AddButton(IDC_LOOP_SVI, QStringLiteral("SVI"), &CRadbenchDlg::OnLoopSVI)});
    grid->addLayout(row, 1, 0, 1, 2);
    return box;
}

QGroupBox* CRadbenchDlg::BuildFocusGroup() {
    auto* box = Group(QStringLiteral("SetFocusLimits"));
    auto* grid = new QGridLayout(box);
    AddEdit(IDC_FOCUS_MIN, grid, 0, 0, QStringLiteral("MinDist"));
    AddEdit(IDC_FOCUS_MAX, grid, 1, 0, QStringLiteral("MaxDist"));
    grid->addWidget(
        AddButton(IDC_SET_FOCUS_LIMITS, QStringLiteral("SetFocusLimits()"), &CRadbenchDlg::OnSetFocusLimits),
        2, 0, 1, 2);
    grid->addWidget(
        AddButton(IDC_GET_FOCUS_LIMITS, QStringLiteral("GetFocusLimits()"), &CRadbenchDlg::OnGetFocusLimits),
        3, 0, 1, 2);
    grid->addWidget(AddButton(IDC_AUTOFOCUS, QStringLiteral("AutoFocus()"), &CRadbenchDlg::OnAutoFocus), 4, 0,
                    1, 2);
    return box;
}

QGroupBox* CRadbenchDlg::BuildCameraGroup() {
    auto* box = Group(QStringLiteral("Camera Focus"));
    auto* grid = new QGridLayout(box);
    AddEdit(IDC_CAMERA_DISTANCE, grid, 0, 0, QStringLiteral("Distance"));
    // Set stands beside its edit in a third column, which is why the autofocus row below spans
    // three columns and not two.
    grid->addWidget(AddButton(IDC_CAMERA_SET, QStringLiteral("Set"), &CRadbenchDlg::OnCameraFocusSet), 0, 2);
    grid->addLayout(ButtonRow({AddButton(IDC_CAMERA_AF_ON, QStringLiteral("Enable Autofocus"),
                                         &CRadbenchDlg::OnCameraAutoFocusEnable),
                               AddButton(IDC_CAMERA_AF_OFF, QStringLiteral("Disable Autofocus"),
                                         &CRadbenchDlg::OnCameraAutoFocusDisable)}),
                    1, 0, 1, 3);
    return box;
}

QGroupBox* CRadbenchDlg::BuildManualOpCheckGroup() {
    auto* box = Group(QStringLiteral("Manual OpChecks"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(AddButton(IDC_MAN_LINEARIZATION, QStringLiteral("Linearization"),
                              &CRadbenchDlg::OnManualLinearization),
                    0, 0);
    grid->addWidget(AddButton(IDC_MAN_FLIP, QStringLiteral("Flip Test"), &CRadbenchDlg::OnManualFlipTest), 0,
                    1);
    grid->addWidget(
        AddButton(IDC_MAN_SELF_TEST, QStringLiteral("Self Test"), &CRadbenchDlg::OnManualSelfTest), 1, 0);
    grid->addWidget(AddButton(IDC_MAN_STARE, QStringLiteral("Stare Test"), &CRadbenchDlg::OnManualStareTest),
                    1, 1);
    grid->addWidget(
        AddButton(IDC_MAN_FULL_COMP, QStringLiteral("Full Comp"), &CRadbenchDlg::OnManualFullComp), 2, 0);
    grid->addWidget(
        AddButton(IDC_MAN_LOSEP, QStringLiteral("LOSeparation"), &CRadbenchDlg::OnManualLOSeparation), 3, 0);
    // The list sits next to the LOSeparation button it belongs to. The automatic checks have a
    // separate list with its own id, so ChosenRegion() must be given the id that matches the
    // button pressed.
    grid->addWidget(AddRegionList(IDC_MAN_REGION), 3, 1);
    return box;
}

QGroupBox* CRadbenchDlg::BuildAutoOpCheckGroup() {
    auto* box = Group(QStringLiteral("Automatic OpChecks"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(AddButton(IDC_AUTO_LINEARIZATION, QStringLiteral("Linearization"),
                              &CRadbenchDlg::OnAutoLinearization),
                    0, 0);
    grid->addWidget(AddButton(IDC_AUTO_FLIP, QStringLiteral("Flip Test"), &CRadbenchDlg::OnAutoFlipTest), 0,
                    1);
    grid->addWidget(AddButton(IDC_AUTO_SELF_TEST, QStringLiteral("Self Test"), &CRadbenchDlg::OnAutoSelfTest),
                    1, 0);
    grid->addWidget(
        AddButton(IDC_AUTO_LOSEP, QStringLiteral("LOSeparation"), &CRadbenchDlg::OnAutoLOSeparation), 2, 0);
    grid->addWidget(AddRegionList(IDC_AUTO_REGION), 2, 1);
    return box;
}

QGroupBox* CRadbenchDlg::BuildVideoGroup() {
    auto* box = Group(QStringLiteral("Video"));
    videoPane = new QLabel(QStringLiteral("no video"));
    // The fixed size keeps the layout from resizing the pane when the window grows or the label's
    // content changes.
    videoPane->setFixedSize(320, 240);
    videoPane->setAlignment(Qt::AlignCenter);
    // A QLabel takes no focus by default. With ClickFocus the user has to click the pane before
    // the keys reach it, and the Tab key skips it.
    videoPane->setFocusPolicy(Qt::ClickFocus); // the driver reads F8 and the arrow keys here
    videoPane->setStyleSheet(QStringLiteral("QLabel { background-color: black; color: #808080; }"));
    Register(IDC_VIDEO, videoPane, "video");
    auto* column = new QVBoxLayout(box);
    column->addWidget(videoPane);
    column->addLayout(
        ButtonRow({AddButton(IDC_START_VIDEO, QStringLiteral("Start Video"), &CRadbenchDlg::OnStartVideo),
                   AddButton(IDC_STOP_VIDEO, QStringLiteral("Stop Video"), &CRadbenchDlg::OnStopVideo)}));
    return box;
}

QGroupBox* CRadbenchDlg::BuildLogGroup() {
    auto* box = Group(QStringLiteral("Log"));
    // The member is null until this line, and BuildControls() calls this builder last, so the
    // other group builders must not write to the list.
    logList = new QListWidget;
    logList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The newest-first order comes from where lines are inserted. Sorting would rearrange them by
    // their text and break it.
    logList->setSortingEnabled(false);
    logList->setMinimumHeight(160);
    logList->setAlternatingRowColors(true);
    Register(IDC_LOG, logList, "list");
    auto* column = new QVBoxLayout(box);
    column->addWidget(logList);
    return box;
}
