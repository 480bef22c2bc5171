#include "novram_manager/text/trace_files.h"

#include <cstdarg>
#include <cstdio>

namespace novram {

void TraceFile::Empty() const
{
    if (std::FILE* file = std::fopen(m_name, "wt")) {
        std::fclose(file);
    }
}

void TraceFile::Write(const char* format, ...) const
{
    if (!loggingEnabled) {
        return;
    }
    if (std::FILE* file = std::fopen(m_name, "at")) {
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(file, format, arguments);
        va_end(arguments);
        std::fclose(file);
    }
}

} // namespace novram
