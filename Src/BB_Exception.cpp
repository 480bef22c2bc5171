#include "Src/BB_Exception.h"

#include "Src/BB_Log.h"

#include <cstdarg>

BB_Exception::BB_Exception(const char* file, int line, int code, const char* format, ...)
    : m_code(code), m_file(BB_Log::BaseName(file)), m_line(line)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(m_message.data(), m_message.size(), format, arguments);
    va_end(arguments);

    const int room = static_cast<int>(m_message.size());
    if (length < 0 || length >= room) {
        std::snprintf(m_message.data(), room, "LOG ERROR: This failure entry exceeded %d chars.", room);
    }
    BB_Log::GetInstance()->Log(file, line, SEVERITY_DEFAULT, LOGMASK_LIBRARY, "Exception failure: %s",
                               m_message.data());
}
