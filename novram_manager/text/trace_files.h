#pragma once

#include <atomic>

namespace novram {

/// One switch for all objects of the process. It gates the trace files and nothing else.
inline std::atomic<bool> loggingEnabled = false;

/// A text file in the current directory. Failures to write it never reach the client.
class TraceFile {
public:
    constexpr explicit TraceFile(const char* name) : m_name(name) {}

    void Empty() const;

    /// Appends to the file while logging is enabled, and closes it again.
    [[gnu::format(gnu_printf, 2, 3)]] void Write(const char* format, ...) const;

private:
    const char* m_name;
};

/// What the configuration and the client set.
inline constexpr TraceFile SettingsFile{"TreskoSettings.txt"};
/// Errors of the configuration file, and calls that name no parameter of the type asked for.
inline constexpr TraceFile ReportFile{"TreskoReport.txt"};

} // namespace novram
