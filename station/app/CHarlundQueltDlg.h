#pragma once
// The job entry window: the program's main window. The operator types the job; the window shows
// its template, type and resume state and launches either process.

#include "Artwork.h"
#include "process/JobEntry.h"

#include <QDialog>
#include <functional>

class ActionWrapper;
class ElidingLabel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class ToolCombo;

class CHarlundQueltDlg : public QDialog {
    Q_OBJECT
public:
    // `artwork` gives the window's pictures once its controls are built (the start-up has them
    // drawn on a worker meanwhile).
    CHarlundQueltDlg(ActionWrapper& context, const QString& versionText, QWidget* parent = nullptr,
                     const std::function<JobEntryArtwork()>& artwork = DrawJobEntryArtwork);
    ~CHarlundQueltDlg() override;

    // "QUELT Administration" of the window menu; the administration installs its login here.
    using AdminHandler = std::function<void(CHarlundQueltDlg&)>;
    static void SetAdminHandler(AdminHandler handler);

    // Fills the job fields (a start-up preset); the next refresh cleans and checks them.
    void PresetJob(const QString& part, const QString& serial, const QString& tool);
    void UpdateJobFields();
    bool ValidateJobFields();
    void FillToolList();
    void ShowSettingsRevision();

    bool fieldsChanged = true;
    bool CanLaunch() const { return entry.canLaunch; }

    // Controls, named for tests and for the operator robot.
    QLineEdit* partEdit;
    QLineEdit* serialEdit;
    ToolCombo* toolCombo;
    QLineEdit* userEdit;
    QLabel* templateText;
    QLabel* jobTypeText;
    QLabel* resumeText;
    QLabel* serverPathText;
    QLabel* settingsRevText;
    ElidingLabel* lastReportText; // the last finished job's report (JobEntry::lastReportText)
    QPushButton* launchButton;
    QPushButton* reValueButton;
    QPushButton* logViewButton;
    QPushButton* exitButton;

public slots:
    void OnLaunchProcess();
    void OnReValue();
    void OnLogView();
    void OnAbout();
    void OnAdministration();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls(const QString& versionText);
    void ShowArtwork(const JobEntryArtwork& art);
    void ToControls();   // members to controls, launch buttons after the job state
    void FromControls(); // controls to members
    void OnTimer();

    static constexpr int kLeastRefreshMs = 20; // of the job fields' refresh
    ActionWrapper& context;
    JobEntry entry;
    QTimer* refreshTimer;
    QLabel* emblem;
    QLabel* banner;
    QLabel* creditText;
};
