#pragma once
// "QUELT System Settings": every field of a settings record, one edit each. The dialog works on
// the record it is given (the administration's working copy) and never writes the settings file.
// "Restore Defaults" and "Checklists" change that record at once; "OK" stores the edited values
// into it, or keeps the dialog open when a value is rejected. Enter in a field does nothing.

#include <QDialog>
#include <QString>
#include <map>
#include <vector>

class QLineEdit;
class QPushButton;
class QueltSettings;
class DataExchange;

class DQueltSettings : public QDialog {
    Q_OBJECT
public:
    DQueltSettings(QueltSettings* settings, QWidget* parent = nullptr);

    void OnRestoreDefaults();
    void OnChecklists();
    void OnOK();

    // The edit of a field, by the name of its record member (array members carry the region
    // number: "scanBoxDimension2"); null for an unknown name.
    QLineEdit* Edit(const QString& fieldName) const;
    QStringList FieldNames() const;

    QPushButton* okButton;              // "okButton"
    QPushButton* restoreDefaultsButton; // "restoreDefaultsButton"
    QPushButton* checklistsButton;      // "checklistsButton"
    QPushButton* cancelButton;          // "cancelButton"
    QPushButton* defaultButton;         // "Def But": invisible, so Enter has no button to press

private:
    void BuildControls();
    void FromRecord(); // record to members
    void ToRecord();   // members to record
    void DoDataExchange(DataExchange& dx);
    QLineEdit* EditById(int id) const { return edits.at(id); }

    QueltSettings* settings;

    // One member per edit.
    QString settingsName;
    std::vector<double> numbers; // in the order of the field table
    int driftMissLimit = 0;
    int overrideCountLimit = 0;

    std::map<int, QLineEdit*> edits; // by control id
};
