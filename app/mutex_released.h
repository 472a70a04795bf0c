// A held named mutex given up for a scope and taken back at its end.
#pragma once

#include "app/instance_checks.h"

class MutexReleased {
public:
    explicit MutexReleased(NamedMutex& mutex) : mutex_(mutex) { mutex_.Unlock(); }
    ~MutexReleased() { mutex_.TryLock(); }
    MutexReleased(const MutexReleased&) = delete;
    MutexReleased& operator=(const MutexReleased&) = delete;

private:
    NamedMutex& mutex_;
};
