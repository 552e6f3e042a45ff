#pragma once
// The bench dialog: one button per driver operation of its own CRadar, the values typed beside
// each button, and a log list with the newest line on top.
//
// Controls carry their dialog control ids as object names ("button1003", "edit1004", "radio1067",
// "combo1051", "list1006", "video2025"); Control() finds them by id, so tests and scripts can press
// buttons and read fields and the log without looking at pixels.
//
// Closing the dialog (close button, Esc) while a driver call waits acts as STOP! and the dialog
// closes once the call has returned, so its driver object is never destroyed in the middle of a
// call. Dialogs spawned from this one are closed with it, each after its own call has returned.

#include "radlink/Radar.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <map>

class DataExchange;
class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CRadbenchDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids of the dialog.
    enum ControlId {
        IDC_INITIALIZE = 1002,
        IDC_CONNECT = 1003,
        IDC_HOST = 1004,
        IDC_PORT = 1005,
        IDC_LOG = 1006,
        IDC_DISCONNECT = 1007,
        IDC_MEASURE_HERE = 1010,
        IDC_HERE_RADIUS = 1011,
        IDC_MEASURE_THERE = 1012,
        IDC_THERE_RADIUS = 1013,
        IDC_THERE_AZ = 1014,
        IDC_THERE_EL = 1015,
        IDC_THERE_RANGE = 1016,
        IDC_CONNECT_WITH_DIALOG = 1017,
        IDC_MEASURE_SVI = 1018,
        IDC_SVI_AZ1 = 1019,
        IDC_SVI_EL1 = 1020,
        IDC_SVI_RANGE1 = 1021,
        IDC_SVI_AZ2 = 1022,
        IDC_SVI_EL2 = 1023,
        IDC_SVI_RANGE2 = 1024,
        IDC_SVI_BOXDIM = 1025,
        IDC_SVI_STACKING = 1026,
        IDC_SVI_NUMPTS = 1027,
        IDC_STATUS_SHOW = 1028,
        IDC_STATUS_HIDE = 1029,
        IDC_AUTOFOCUS = 1030,
        IDC_FOCUS_MIN = 1031,
        IDC_FOCUS_MAX = 1032,
        IDC_SET_FOCUS_LIMITS = 1033,
        IDC_LOOP_HERE = 1034,
        IDC_LOOP_THERE = 1035,
        IDC_LOOP_SVI = 1036,
        IDC_LOOP_COUNT = 1037,
        IDC_POS_AZ = 1038,
        IDC_POS_EL = 1039,
        IDC_POS_RANGE = 1040,
        IDC_SET_POSITION = 1041,
        IDC_LASER_VALUE = 1042,
        IDC_SET_LASER = 1043,
        IDC_GET_FOCUS_LIMITS = 1044,
        IDC_GET_POSITION = 1045,
        IDC_MAN_LINEARIZATION = 1046,
        IDC_MAN_FLIP = 1047,
        IDC_MAN_SELF_TEST = 1048,
        IDC_MAN_STARE = 1049,
        IDC_MAN_LOSEP = 1050,
        IDC_MAN_REGION = 1051,
        IDC_MAN_FULL_COMP = 1052,
        IDC_SPAWN = 1053,
        IDC_STOP = 1054,
        IDC_HOME = 1055,
        IDC_CAMERA_AF_ON = 1056,
        IDC_CAMERA_AF_OFF = 1057,
        IDC_CAMERA_DISTANCE = 1058,
        IDC_CAMERA_SET = 1059,
        IDC_START_VIDEO = 1060,
        IDC_STOP_VIDEO = 1061,
        IDC_AUTO_LINEARIZATION = 1062,
        IDC_AUTO_FLIP = 1063,
        IDC_AUTO_SELF_TEST = 1064,
        IDC_AUTO_LOSEP = 1065,
        IDC_AUTO_REGION = 1066,
        IDC_RV7 = 1067,
        IDC_RV8 = 1068,
        IDC_VIDEO = 2025,
    };

    explicit CRadbenchDlg(QWidget* parent = nullptr);
    ~CRadbenchDlg() override;

    QWidget* Control(int id) const;
    QPushButton* Button(int id) const;
    QLineEdit* Edit(int id) const;
    QComboBox* Combo(int id) const;
    QRadioButton* Radio(int id) const;
    // The log lines, newest first.
    QStringList LogLines() const;
    CRadar& Radar() { return radar; }
    // Dialogs spawned from this one that are still open.
    QList<CRadbenchDlg*> SpawnedDialogs() const;
    // Opens the About box (the dialog's context menu offers it as "&About RadbenchApp...").
    void ShowAbout();

    // The log list keeps this many lines, the newest; a long tight loop cannot outgrow it.
    static constexpr int kMaxLogLines = 5000;
    // Writes "<local time> - <message>" at the top of the log; an absent message as "NULL". The
    // oldest lines beyond kMaxLogLines go.
    void Log(const QString& message);

    // Moves every field between its member and its edit; reading checks each field's range and
    // stops at the first rejected one after its message. False when a field was rejected.
    bool UpdateData(bool saveAndValidate = true);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    using Handler = void (CRadbenchDlg::*)();

    // Building the window.
    void BuildControls();
    QGroupBox* BuildInitializeGroup();
    QGroupBox* BuildConnectGroup();
    QGroupBox* BuildStatusWindowGroup();
    QGroupBox* BuildPositionGroup();
    QGroupBox* BuildLaserGroup();
    QGroupBox* BuildMeasureHereGroup();
    QGroupBox* BuildMeasureThereGroup();
    QGroupBox* BuildSviGroup();
    QGroupBox* BuildLoopGroup();
    QGroupBox* BuildFocusGroup();
    QGroupBox* BuildCameraGroup();
    QGroupBox* BuildManualOpCheckGroup();
    QGroupBox* BuildAutoOpCheckGroup();
    QGroupBox* BuildVideoGroup();
    QGroupBox* BuildLogGroup();
    QPushButton* AddButton(int id, const QString& caption, Handler handler);
    QLineEdit* AddEdit(int id, QGridLayout* grid, int row, int column, const QString& label);
    QComboBox* AddRegionList(int id);
    void Register(int id, QWidget* control, const char* kind);

    // Runs a button handler; a close asked for while it ran is carried out once it is done.
    void Run(Handler handler);
    void DoDataExchange(DataExchange& dx);
    // True when the dialog may close now; otherwise asks running calls to stop and remembers the close.
    bool CanCloseNow();
    void FinishPendingClose();

    void LogMeasurement(const CRadarMeasurement& measurement);
    void LogInvalidArgs();
    // Region number of a region list's current position; false (and the log line) when none is chosen.
    bool ChosenRegion(int listId, int& region);
    void LogOpCheckResult(bool ok, const QString& success, const QString& failure, const QStringList& lines);
    void RunTightLoop(Handler single, const QString& title);

    // Button handlers.
    void OnInitialize();
    void OnConnect();
    void OnConnectWithDialog();
    void OnDisconnect();
    void OnMeasureToolingBallHere();
    void OnMeasureToolingBallThere();
    void OnMeasureSVI();
    void OnStatusShow();
    void OnStatusHide();
    void OnAutoFocus();
    void OnSetFocusLimits();
    void OnGetFocusLimits();
    void OnSetPosition();
    void OnGetPosition();
    void OnSetRedLaserIntensity();
    void OnHome();
    void OnCameraFocusSet();
    void OnCameraAutoFocusEnable();
    void OnCameraAutoFocusDisable();
    void OnStartVideo();
    void OnStopVideo();
    void OnStop();
    void OnSpawn();
    void OnLoopHere();
    void OnLoopThere();
    void OnLoopSVI();
    void OnManualLinearization();
    void OnManualFlipTest();
    void OnManualSelfTest();
    void OnManualStareTest();
    void OnManualLOSeparation();
    void OnManualFullComp();
    void OnAutoLinearization();
    void OnAutoFlipTest();
    void OnAutoSelfTest();
    void OnAutoLOSeparation();

    CRadar radar;

    // Field values, each at its default.
    QString host = QStringLiteral("localhost");
    unsigned int port = 8000;
    double hereRadius = 0.5;
    double thereRadius = 0.5, thereAz = 0.0, thereEl = 90.0, thereRange = 5.0;
    double sviAz1 = 0.0, sviEl1 = 90.0, sviRange1 = 10.0;
    double sviAz2 = 0.0, sviEl2 = 90.0, sviRange2 = 12.0;
    double sviBoxDim = 39.3701, sviStacking = 1.0, sviNumPts = 1000.0;
    double focusMin = 80.0, focusMax = 500.0;
    unsigned int loopCount = 50;
    double posAz = 10.0, posEl = 20.0, posRange = 10.0;
    int laserValue = 100;
    double cameraDistance = 0.0;

    // Region list position to region number.
    const std::map<int, int> regionOfPosition{{0, 1}, {1, 2}, {2, 3}};

    std::map<int, QWidget*> controls;
    QListWidget* logList = nullptr;
    QLabel* videoPane = nullptr;
    QAction* aboutAction = nullptr;
    QList<QPointer<CRadbenchDlg>> spawned;
    bool closePending = false;
};
