#include "ZelProcess.h"
#include "ZelText.h"

#include <QDir>
#include <QLockFile>

CMutexObj::CMutexObj(const QString& name)
    : lock(std::make_unique<QLockFile>(QDir::temp().filePath(StringHelper::PurifyPathname(name) + ".lock"))) {
    // Stale time 0: a lock is never taken away from a living holder however old it is. A holder
    // whose process is gone is still recognised as dead by QLockFile and taken over.
    lock->setStaleLockTime(0);
    existed = !lock->tryLock(0);
}

CMutexObj::~CMutexObj() {
    if (lock && lock->isLocked())
        lock->unlock();
}

bool CMutexObj::IsHeld() const {
    return lock && lock->isLocked();
}
