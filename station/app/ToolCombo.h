#pragma once
// The tool number box: editable, sorted, and refilled each time its list drops down.

#include <QComboBox>

class ToolCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ToolCombo(QWidget* parent = nullptr) : QComboBox(parent) {
        setEditable(true);
        setInsertPolicy(QComboBox::InsertAlphabetically);
    }
    void showPopup() override {
        emit aboutToDropDown();
        QComboBox::showPopup();
    }
signals:
    void aboutToDropDown();
    void focusLeft();

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QComboBox::focusOutEvent(event);
        emit focusLeft();
    }
};
