/*
 * Asks for the instrument's host and port and stays open until both are usable. The OK button
 * leads to accept, which closes the dialog only after Validate passes. Validate is static and
 * works on plain texts, so a caller can repeat the same check once the dialog has closed.
 */
#include "RadarConnectDialog.h"

#include "zel/ZelWindows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

RadarConnectDialog::RadarConnectDialog(QWidget* owner, const QString& host, int port)
    : QDialog(owner), hostEdit(new QLineEdit(host, this)),
      portEdit(new QLineEdit(QString::number(port), this)) {
    setWindowTitle("Connect to Laser Radar");
    hostEdit->setObjectName("host");
    portEdit->setObjectName("port");
    auto* layout = new QFormLayout(this);
    layout->addRow("Host:", hostEdit);
    layout->addRow("Port:", portEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &RadarConnectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RadarConnectDialog::reject);
}

QString RadarConnectDialog::Host() const {
    return hostEdit->text().trimmed();
}
QString RadarConnectDialog::PortText() const {
    return portEdit->text().trimmed();
}

// 0 can stand for a bad entry because it is outside the accepted range: "80a" fails to parse and
// "70000" parses but is too large, and both give 0.
int RadarConnectDialog::Port() const {
    bool ok = false;
    const int port = PortText().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

bool RadarConnectDialog::Validate(const QString& host, const QString& portText, QString& message) {
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok);
    // The host is tested first, so when both fields are wrong the message is about the address.
    if (host.trimmed().isEmpty()) {
        message = "Please enter the instrument's address.";
        return false;
    }
    if (!ok || port < 1 || port > 65535) {
        message = "Please enter an integer between 1 and 65535.";
        return false;
    }
    return true;
}

void RadarConnectDialog::accept() {
    QString message;
    if (!Validate(Host(), PortText(), message)) {
        // The focus then goes to the field the message named: a filled host means the port failed.
        ModalRunner::Instance().MessageBox(message, QMessageBox::Ok, QMessageBox::Warning, windowTitle());
        (Host().isEmpty() ? hostEdit : portEdit)->setFocus();
        return;
    }
    QDialog::accept();
}
