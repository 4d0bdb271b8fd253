#pragma once
// A plain process mutex behind a small lock interface; every use goes
// through ScopedLock so no path can leave it locked.
#include <pthread.h>

class Lock {
public:
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual ~Lock() = default;
};

class GlobalMutex : public Lock {
public:
    GlobalMutex();                 // throws MutexException
    ~GlobalMutex() override;
    void lock() override;          // throws MutexException
    void unlock() override;

    GlobalMutex(const GlobalMutex&) = delete;
    GlobalMutex& operator=(const GlobalMutex&) = delete;

private:
    pthread_mutex_t mutex;
};

class ScopedLock {
public:
    explicit ScopedLock(Lock* held) : held(held) { held->lock(); }
    ~ScopedLock() { held->unlock(); }

    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock* held;
};
