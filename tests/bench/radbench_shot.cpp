// radbench_shot HOST PORT FILE: opens the bench as the program does, connects it to a running
// radar-sim, presses a round of buttons, lets the video run a moment and saves a picture of the
// window to FILE (PNG). For looking at the bench under a virtual display; not part of the tests.

#include "RadbenchDlg.h"

#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: radbench_shot HOST PORT FILE\n";
        return 2;
    }
    QCoreApplication::setOrganizationName("Corvane");
    QCoreApplication::setApplicationName("RadbenchApp");
    InstallProgressWindows();
    SetProgressWindowsModal(false);

    CRadbenchDlg dialog;
    dialog.show();
    Delay(0.5);
    dialog.Edit(CRadbenchDlg::IDC_HOST)->setText(QString::fromLocal8Bit(argv[1]));
    dialog.Edit(CRadbenchDlg::IDC_PORT)->setText(QString::fromLocal8Bit(argv[2]));
    // Aim at a tooling ball of the demo scene so the camera has something to show.
    dialog.Edit(CRadbenchDlg::IDC_POS_AZ)->setText("34.8246");
    dialog.Edit(CRadbenchDlg::IDC_POS_EL)->setText("-59.9823");
    dialog.Edit(CRadbenchDlg::IDC_POS_RANGE)->setText("111.7617");
    dialog.Edit(CRadbenchDlg::IDC_HERE_RADIUS)->setText("0.25");
    const int presses[] = {CRadbenchDlg::IDC_INITIALIZE,         CRadbenchDlg::IDC_CONNECT,
                           CRadbenchDlg::IDC_START_VIDEO,        CRadbenchDlg::IDC_GET_FOCUS_LIMITS,
                           CRadbenchDlg::IDC_SET_POSITION,       CRadbenchDlg::IDC_GET_POSITION,
                           CRadbenchDlg::IDC_AUTO_LINEARIZATION, CRadbenchDlg::IDC_AUTO_SELF_TEST,
                           CRadbenchDlg::IDC_MAN_STARE,          CRadbenchDlg::IDC_MEASURE_HERE,
                           CRadbenchDlg::IDC_GET_POSITION};
    for (int id : presses) {
        dialog.Button(id)->click();
        Delay(0.2);
    }
    Delay(1.5); // a few video frames
    const QString file = QString::fromLocal8Bit(argv[3]);
    bool saved = dialog.grab().save(file, "PNG");

    // A tight loop stopped by STOP! while its progress window is up; the screen is taken just before.
    dialog.Edit(CRadbenchDlg::IDC_LOOP_COUNT)->setText("20");
    QTimer::singleShot(1500, &dialog, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        err << "while looping, modal window: " << (modal ? modal->windowTitle() : QString("none")) << "\n";
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QString(file).replace(".png", "-loop.png"), "PNG") &&
                saved;
        dialog.Button(CRadbenchDlg::IDC_STOP)->click();
    });
    dialog.Button(CRadbenchDlg::IDC_LOOP_HERE)->click();
    for (const QString& line : dialog.LogLines())
        err << line << "\n";
    dialog.Button(CRadbenchDlg::IDC_DISCONNECT)->click();
    return saved ? 0 : 1;
}
