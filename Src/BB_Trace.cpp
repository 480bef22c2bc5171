#include "Src/BB_Trace.h"

#include <array>
#include <cstdarg>

void BB_Trace(const char* format, ...)
{
    std::array<char, 1024> text{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    OutputDebugStringA(text.data());
}
