#pragma once

#include "Src/BB_FileHandler.h"
#include "Src/BB_LogFiles.h"
#include "Src/BB_Singleton.h"

#include <atomic>
#include <map>
#include <string>

enum BB_Severity : int {
    SEVERITY_DEBUG = 0,
    SEVERITY_DEFAULT = 1,
    SEVERITY_SEVERE = 2,
};

// The categories that the setting LogDebugMask chooses from.
inline constexpr unsigned long LOGMASK_ERROR = 0x80000000;
inline constexpr unsigned long LOGMASK_INFO = 0x40000000;
inline constexpr unsigned long LOGMASK_ADAPTER_DEBUG = 0x10000000;
inline constexpr unsigned long LOGMASK_METHOD_TRACE = 0x08000000;
inline constexpr unsigned long LOGMASK_BUFFER = 0x02000000;
inline constexpr unsigned long LOGMASK_LIBRARY = 0x00000002;

/// The process-wide CSV log. Any thread may write to it; until Init, its lines reach no file.
class BB_Log : public BB_Singleton<BB_Log>, private BB_ThreadSafe {
public:
    /// Reads the settings from a key of HKEY_LOCAL_MACHINE and opens the first file. Only the first
    /// call on a log object changes anything, and a failed read leaves defaults in place.
    void Init(const char* file, int line, const std::string& key);

    [[gnu::format(gnu_printf, 6, 7)]] void Log(const char* file, int line, int severity, unsigned long mask,
                                               const char* format, ...);

    /// Logs the start of the calling thread and gives its later lines this name.
    void RegisterThread(const char* file, int line, const char* name);

    /// What follows the last backslash.
    static const char* BaseName(const char* path);

private:
    friend class BB_Singleton<BB_Log>;
    BB_Log() = default;

    bool Configure(const std::string& key);
    void SwitchFile();
    std::string ThreadName() const;

    // The filter reads these without the lock.
    std::atomic<int> m_minimumSeverity = SEVERITY_DEBUG;
    std::atomic<bool> m_filter = false;
    std::atomic<unsigned long> m_debugMask = 0;

    bool m_initialised = false;
    std::map<DWORD, std::string> m_threadNames;
    std::uint32_t m_sizeLimit = 0; ///< 0 is no limit.
    BB_LogFiles m_files;
    std::size_t m_fileIndex = 0;
    BB_FileHandler m_writer;
};

/// BB_LOG(severity, mask, format, ...) writes one line to the log.
#define BB_LOG(...) BB_Log::GetInstance()->Log(__FILE_NAME__, __LINE__, __VA_ARGS__)

/// The two most common kinds of line.
#define BB_LOG_INFO(...) BB_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, __VA_ARGS__)
#define BB_LOG_ERROR(...) BB_LOG(SEVERITY_DEFAULT, LOGMASK_ERROR, __VA_ARGS__)
