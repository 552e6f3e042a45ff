#pragma once
// Puts the folder of the built analysis stand-in first on this test program's PATH for the
// object's life, where TYInstBase::FindTYExe finds it. Only this process sees the change, so test
// programs running side by side never meet in a shared setting.

#include <QByteArray>
#include <QFileInfo>
#include <QtGlobal>

class StandinOnPath {
public:
    explicit StandinOnPath(const QString& program) : saved(qgetenv("PATH")) {
        qputenv("PATH", QFileInfo(program).absolutePath().toLocal8Bit() + ':' + saved);
    }
    ~StandinOnPath() { qputenv("PATH", saved); }
    StandinOnPath(const StandinOnPath&) = delete;
    StandinOnPath& operator=(const StandinOnPath&) = delete;

private:
    QByteArray saved;
};
