#pragma once
// A small archive of thickness reports in a temporary data root, for the trend's tests: a template
// "TP-7" with a drive file of three groups of three points (A11..C13), and jobs whose reports the
// station's own writer makes from chosen excess thicknesses, each with its file time set so that
// the serial order is the test's and not the clock's.

#include "TestFiles.h"
#include "points/ScanPointList.h"
#include "trend/SimulatedReport.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelText.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

struct TrendArchive {
    QTemporaryDir dir;
    QString root = dir.path() + "/data/";
    QString cache = dir.path() + "/cache";
    QString part = "TP-7";
    QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(8, 0));

    static constexpr int kPoints = 9;
    static QString PointName(int i) { return QString("%1%2").arg(QChar('A' + i / 3)).arg(11 + i % 3); }

    QString TemplateFolder() const { return root + "Part_Templates/" + part + "/"; }
    // The job's record folder, where the station writes its reports and observation files.
    QString JobFolder(const QString& serial) const {
        return root + "Serial_Jobs/" + part + "/" + serial + "/QUELT/";
    }
    QString DriveFile(int revision) const {
        return TemplateFolder() + part + QString("_VGLR_R%1.csv").arg(revision, 2, 10, QChar('0'));
    }

    // Revision `revision` of the drive file; `shift` moves every point along x (a revised part).
    // Band of the excess: -0.010 .. 0.020, nominal 0.25.
    void WriteDrive(int revision, double shift = 0.0) const {
        QByteArray text = "Name,Tool X,Tool Y,Tool Z,IML X,IML Y,IML Z,Nominal Thickness,Tolerance Lower,"
                          "Tolerance Upper\r\n";
        for (int i = 0; i < kPoints; ++i)
            text += QString("%1,%2,0.000000,0.000000,%2,0.000000,0.250000,0.250000,-0.010000,0.020000\r\n")
                        .arg(PointName(i))
                        .arg(i * 2.0 + shift, 0, 'f', 6)
                        .toUtf8();
        WriteFixture(DriveFile(revision), text);
    }

    void LoadDrivePoints(ScanPointList& list, int revision = 1) const {
        list.loadDriveFile(DriveFile(revision));
    }

    // The report of job `serial`, modified at start + `order` hours. Returns its path.
    QString WriteJob(const QString& serial, int order, const std::function<double(int)>& excess,
                     bool postComp = false, const QString& date = "03-02-26") const {
        const QString path =
            JobFolder(serial) +
            QString("QUELT_%1_%2_THICKNESS%3_%4.csv").arg(part, serial).arg(postComp ? 1 : 0).arg(date);
        ScanPointList points;
        LoadDrivePoints(points);
        WriteFixture(path, SimulatedReport::Build(points, excess).Bytes().toByteArray());
        SetTime(path, order);
        return path;
    }
    void SetTime(const QString& path, int order) const {
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(start.addSecs(order * 3600), QFileDevice::FileModificationTime);
    }
    // The IML observation file of job `serial` as measured on revision `revision`'s points.
    void WriteObservations(const QString& serial, int revision) const {
        QDir().mkpath(JobFolder(serial));
        ScanPointList points;
        LoadDrivePoints(points, revision);
        points.saveObservations(JobFolder(serial) + QString("QUELT_%1_%2_P0_03-02-26.csv").arg(part, serial));
    }
};
