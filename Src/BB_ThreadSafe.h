#pragma once

#include "platform/win32/handle.h"

/// One recursive Win32 mutex. Waiters get it in turn, so a thread that locks in a tight loop starves
/// nobody, and a mutex whose owner was terminated counts as acquired.
class BB_ThreadSafe {
public:
    BB_ThreadSafe() = default;
    BB_ThreadSafe(const BB_ThreadSafe&) = delete;
    BB_ThreadSafe& operator=(const BB_ThreadSafe&) = delete;
    virtual ~BB_ThreadSafe() = default;

    void Lock() const { WaitForSingleObject(m_mutex.get(), INFINITE); }
    void Unlock() const { ReleaseMutex(m_mutex.get()); }

private:
    win32::Handle m_mutex{CreateMutexA(nullptr, FALSE, nullptr)};
};

/// Holds the mutex until the end of the scope.
class BB_Guard {
public:
    explicit BB_Guard(const BB_ThreadSafe& guarded) : m_guarded(guarded) { m_guarded.Lock(); }
    BB_Guard(const BB_Guard&) = delete;
    BB_Guard& operator=(const BB_Guard&) = delete;
    ~BB_Guard() { m_guarded.Unlock(); }

private:
    const BB_ThreadSafe& m_guarded;
};
