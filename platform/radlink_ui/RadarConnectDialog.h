#pragma once
// The driver's own connection dialog: instrument address and port.

#include <QDialog>

class QLineEdit;

class RadarConnectDialog : public QDialog {
    Q_OBJECT
public:
    RadarConnectDialog(QWidget* owner, const QString& host, int port);
    QString Host() const;
    QString PortText() const;
    // Port as typed when it is a whole number 1 to 65535, else 0.
    int Port() const;
    void accept() override; // refuses a blank address or a bad port with a message

    static bool Validate(const QString& host, const QString& portText, QString& message);

private:
    QLineEdit* hostEdit;
    QLineEdit* portEdit;
};
