#pragma once
// Tooling balls in a known pose for the locate tests, and a log that keeps its entries.

#include "locate/LocateFit.h"
#include "log/LogSink.h"

#include <QStringList>
#include <vector>

// Where the instrument stands: instrument frame to tool frame.
inline Transform TruePose() {
    return Transform::FromEulerXYZ(1.5, -2.0, 93.0, Vector(-6.0, -64.0, 100.0));
}

struct BallCase {
    QString name;
    Vector nominal;
    Vector error;                     // how far its measured centre lies from the nominal, tool frame
    int status = LocPoint::kMeasured; // kNone: never measured; kFailed: its measurement failed
};

// Adds the balls to `fit`: a measured ball's centre is where the instrument sees nominal + error.
inline void AddBalls(LocateFit& fit, const std::vector<BallCase>& balls, const Transform& pose = TruePose()) {
    for (const BallCase& b : balls) {
        auto* p = new LocPoint;
        p->name = b.name;
        p->nominal = b.nominal;
        p->status = b.status;
        if (b.status == LocPoint::kMeasured) {
            p->measured = (!pose) * (b.nominal + b.error);
            p->measuredOnce = true;
            p->quality = 97.5;
        }
        fit.points.Add(p);
    }
}

// 17 balls around an 80 by 40 in. tool (about 87 in. across: the small class), each measured with
// a few ten-thousandths of error, none of them in line with two others.
inline std::vector<BallCase> SeventeenBalls() {
    std::vector<BallCase> balls;
    for (int i = 0; i < 17; ++i) {
        const double x = -40.0 + 5.0 * i;
        const double y = (i % 2 ? 20.0 : -20.0) - 0.7 * i;
        const double z = 2.0 + 0.3 * (i % 3);
        const Vector noise(0.0003 * ((i % 3) - 1), 0.0002 * ((i % 4) - 1.5), 0.0003 * ((i % 5) - 2) / 2.0);
        balls.push_back({QString("B%1").arg(i + 1), Vector(x, y, z), noise});
    }
    return balls;
}

class RecordedLog : public LogSink {
public:
    void AddLogEntry(const QString& text) override { entries << QStringList{text}; }
    void AddLogEntries(const QStringList& lines) override {
        if (!lines.isEmpty())
            entries << lines;
    }
    QStringList Firsts() const {
        QStringList firsts;
        for (const QStringList& e : entries)
            firsts << e.value(0);
        return firsts;
    }
    QList<QStringList> entries;
};
