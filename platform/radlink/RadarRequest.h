#pragma once
// The line of one request as the driver sends it: {"id":<id>,"op":"<op>",<parameters>} and a line
// end, written straight into its bytes rather than built as a JSON object and then serialised (a
// scan sends one a point). The parameters are the kinds the driver sends: numbers, flags and
// readings. A number is written in its shortest form that reads back to the same double, one that
// is not finite as null, which the instrument refuses as it refuses any value that is no number.

#include "zel/ZelGeometry.h"

#include <QByteArray>
#include <QStringView>
#include <initializer_list>

class RadarParam {
public:
    // `key` is a name of the protocol: plain ASCII, written as it is.
    RadarParam(const char* key, double value) : key(key), kind(Kind::Number), number(value) {}
    RadarParam(const char* key, int value) : key(key), kind(Kind::Number), number(value) {}
    RadarParam(const char* key, bool value) : key(key), kind(Kind::Flag), flag(value) {}
    RadarParam(const char* key, const Vector& reading) : key(key), kind(Kind::Reading), reading(reading) {}

private:
    friend QByteArray RadarRequestLine(qint64 id, QStringView op, std::initializer_list<RadarParam> params);
    enum class Kind { Number, Flag, Reading };
    const char* key;
    Kind kind;
    double number = 0.0;
    bool flag = false;
    Vector reading;
};
using RadarParams = std::initializer_list<RadarParam>;

// The request's JSON line, ending in '\n'; `op` is escaped as JSON strings are.
QByteArray RadarRequestLine(qint64 id, QStringView op, RadarParams params);
