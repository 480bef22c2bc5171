#include "Src/BB_Log.h"

#include "Src/BB_Exception.h"
#include "Src/BB_RegistryHandler.h"
#include "Src/BB_TimeStamp.h"

#include <cstdarg>
#include <cstring>

namespace {

constexpr const char* kDefaultKey = "Software\\Dravemot";
constexpr std::uint32_t kDefaultSizeLimit = 10000;

/// From the date to the line feed.
constexpr int kLongestRecord = 1024;
constexpr std::string_view kRecordEnd = "\"\n";

const char* SeverityName(int severity)
{
    switch (severity) {
    case SEVERITY_DEBUG: return "debug";
    case SEVERITY_SEVERE: return "severe";
    default: return "default";
    }
}

} // namespace

void BB_Log::Init(const char* file, int line, const std::string& key)
{
    bool failed = false;
    {
        const BB_Guard guard(*this);
        if (!m_initialised) {
            failed = !Configure(key.empty() ? kDefaultKey : key);
            m_writer.SetDirectory(m_files.directory);
            m_writer.SetFileName(m_files.names.front());
            m_writer.Open();
            m_initialised = true;
        }
    }
    if (failed) {
        Log(file, line, SEVERITY_DEFAULT, 0, "Failed to read log settings in registry.");
    }
    Log(file, line, SEVERITY_DEBUG, LOGMASK_LIBRARY, "Stelvane logging enabled.");
}

/// The first failure ends the reading. What was read until then stays, a file name without being split.
bool BB_Log::Configure(const std::string& key)
{
    std::string fileName = "default";
    m_minimumSeverity = SEVERITY_DEFAULT;
    m_sizeLimit = kDefaultSizeLimit;
    try {
        BB_RegistryHandler registry;
        registry.SetRoot(BB_RegistryHandler::ROOT_LOCAL_MACHINE);
        registry.CreateKey(key);
        registry.SetKey(key);

        const DWORD severity = registry.ReadDword("LogSeverity");
        m_minimumSeverity = severity <= SEVERITY_SEVERE ? static_cast<int>(severity) : SEVERITY_DEBUG;
        m_sizeLimit = registry.ReadDword("LogFileSize");
        fileName = registry.ReadString("LogFileName");
        m_debugMask = registry.ReadDword("LogDebugMask");
        m_filter = registry.ReadDword("LogFilter") != 0;
    } catch (const BB_Exception&) {
        m_files = BB_LogFiles::FromParts(fileName, ".log");
        return false;
    }
    m_files = BB_LogFiles::FromSetting(fileName);
    return true;
}

void BB_Log::Log(const char* file, int line, int severity, unsigned long mask, const char* format, ...)
{
    const BB_TimeStamp time;
    if (severity < m_minimumSeverity || (m_filter && (mask & m_debugMask) != mask)) {
        return;
    }

    // The two names are bounded so that the prefix always leaves room for the complaint below.
    std::array<char, kLongestRecord + 1> record{};
    const int prefixLength = std::snprintf(
        record.data(), record.size(), "%s,%08lx,%s,%08lX,%.260s,%.260s,%d,\"", time.Format().c_str(), mask,
        SeverityName(severity), GetCurrentThreadId(), ThreadName().c_str(), BaseName(file), line);
    char* message = record.data() + prefixLength;
    const int room = kLongestRecord - prefixLength - static_cast<int>(kRecordEnd.size());

    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(message, room + 1, format, arguments);
    va_end(arguments);
    if (length < 0 || length > room) {
        length =
            std::snprintf(message, room + 1, "LOG ERROR: This log entry exceeded %d chars.", kLongestRecord);
    }
    std::memcpy(message + length, kRecordEnd.data(), kRecordEnd.size() + 1);

    const BB_Guard guard(*this);
    m_writer.Write(record.data());
    if (m_sizeLimit != 0 && m_writer.Exceeds(m_sizeLimit)) {
        SwitchFile();
    }
}

void BB_Log::SwitchFile()
{
    m_fileIndex = (m_fileIndex + 1) % m_files.names.size();
    m_writer.SetFileName(m_files.names[m_fileIndex]);
    m_writer.OpenTruncated();
}

void BB_Log::RegisterThread(const char* file, int line, const char* name)
{
    Log(file, line, SEVERITY_DEFAULT, LOGMASK_LIBRARY, "Thread '%s' is started.", name);
    if (*name != '\0') {
        const BB_Guard guard(*this);
        m_threadNames.try_emplace(GetCurrentThreadId(), name);
    }
}

std::string BB_Log::ThreadName() const
{
    const BB_Guard guard(*this);
    const auto entry = m_threadNames.find(GetCurrentThreadId());
    return entry != m_threadNames.end() ? entry->second : "";
}

const char* BB_Log::BaseName(const char* path)
{
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}
