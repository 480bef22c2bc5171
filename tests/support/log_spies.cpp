/*
 * Prepares the log's registry settings and gives back what was logged, from the log file or from
 * the debugger output. TraceSpy installs CollectTrace as an exception handler, which appends to a
 * text shared by all threads; Take empties that text under the same lock.
 */
#include "tests/support/log_spies.h"

#include "platform/win32/slim_lock.h"
#include "tests/support/basics.h"

#include <mutex>
#include <utility>

namespace support {
namespace {

win32::SlimLock traceLock;
std::string traced;

/// OutputDebugString offers its text to a debugger by raising this exception.
LONG CALLBACK CollectTrace(EXCEPTION_POINTERS* exception)
{
    if (exception->ExceptionRecord->ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_C)) {
        const std::scoped_lock lock(traceLock);
        // Of this exception's two parameters, the first is the length and the second the address
        // of the ANSI text.
        traced += reinterpret_cast<const char*>(exception->ExceptionRecord->ExceptionInformation[1]);
    }
    // Passes the exception on, so that OutputDebugString handles it as it would without the spy.
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void SetLogValue(const char* name, DWORD value)
{
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, kLogSettingsKey, name, REG_DWORD, &value, sizeof value);
}

void SetLogValue(const char* name, const std::string& value)
{
    // The size of a REG_SZ value includes the terminating null.
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, kLogSettingsKey, name, REG_SZ, value.c_str(), value.size() + 1);
}

void WriteLogSettings(const LogSettings& settings)
{
    SetLogValue("LogFileName", settings.fileName);
    SetLogValue("LogFileSize", settings.fileSize);
    SetLogValue("LogSeverity", settings.severity);
    SetLogValue("LogDebugMask", settings.debugMask);
    SetLogValue("LogFilter", settings.filter);
    SetLogValue("LogRefresh", settings.refresh);
}

void DeleteLogSettings()
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kLogSettingsKey);
}

std::vector<std::string> LogMessages(const std::string& file)
{
    std::vector<std::string> messages = Lines(ReadFile(file));
    for (std::string& line : messages) {
        // Cuts between the first and the last quote, so quotes inside a message stay. Without any
        // quote, npos + 1 wraps to 0 and the whole line is kept.
        const std::size_t first = line.find('"') + 1;
        line = line.substr(first, line.rfind('"') - first);
    }
    return messages;
}

TraceSpy::TraceSpy() : m_handler(AddVectoredExceptionHandler(1, CollectTrace))
{
    // Drops text that an earlier spy left behind.
    Take();
}

std::string TraceSpy::Take()
{
    const std::scoped_lock lock(traceLock);
    return std::exchange(traced, {});
}

} // namespace support
