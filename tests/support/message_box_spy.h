#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace support {

/// Reads and closes the real message boxes of this thread. One spy at a time.
class MessageBoxSpy {
public:
    MessageBoxSpy();
    MessageBoxSpy(const MessageBoxSpy&) = delete;
    MessageBoxSpy& operator=(const MessageBoxSpy&) = delete;
    /// Fails the test if a box was shown that nobody took.
    ~MessageBoxSpy();

    /// The boxes since the last call, each as "icon|caption|text" with the icon "stop" or "warning".
    std::vector<std::string> Take();

    /// From now on no box appears at all, which is much faster.
    void Suppress() { m_suppressing = true; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM window, LPARAM detail);

    HHOOK m_hook;
    bool m_suppressing = false;
    std::vector<std::string> m_boxes;
};

} // namespace support
