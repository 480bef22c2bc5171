#pragma once

#include <windows.h>

namespace win32 {

/// A lock that makes no kernel call unless it is contended, and needs no clean-up when the DLL is
/// unloaded. Not recursive. For use with std::scoped_lock.
class SlimLock {
public:
    constexpr SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;

    void lock() { AcquireSRWLockExclusive(&m_lock); }
    void unlock() { ReleaseSRWLockExclusive(&m_lock); }

private:
    SRWLOCK m_lock{};
};

} // namespace win32
