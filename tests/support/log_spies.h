#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace support {

inline constexpr const char* kLogSettingsKey = "Software\\Dravemot\\VekUsbDrv";

struct LogSettings {
    std::string fileName = "VekUsbDrv.log";
    DWORD fileSize = 0;
    DWORD severity = 0;
    DWORD debugMask = 0;
    DWORD filter = 0;
    DWORD refresh = 1;
};
void WriteLogSettings(const LogSettings& settings);
void SetLogValue(const char* name, DWORD value);
void SetLogValue(const char* name, const std::string& value);
void DeleteLogSettings();

/// The quoted messages of a log file.
std::vector<std::string> LogMessages(const std::string& file = "VekUsbDrv_A.log");

/// Collects the debugger output of all threads. One spy at a time.
class TraceSpy {
public:
    TraceSpy();
    TraceSpy(const TraceSpy&) = delete;
    TraceSpy& operator=(const TraceSpy&) = delete;
    ~TraceSpy() { RemoveVectoredExceptionHandler(m_handler); }

    /// All since the last call.
    std::string Take();

private:
    void* m_handler;
};

} // namespace support
