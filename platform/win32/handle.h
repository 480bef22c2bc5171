#pragma once

#include <windows.h>

#include <memory>

namespace win32 {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

/// Owns a kernel handle; null when there is none.
using Handle = std::unique_ptr<void, HandleCloser>;

/// Unnamed and not signalled; a successful wait consumes the signal.
inline Handle CreateAutoResetEvent()
{
    return Handle(CreateEventA(nullptr, FALSE, FALSE, nullptr));
}

} // namespace win32
