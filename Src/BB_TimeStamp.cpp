#include "Src/BB_TimeStamp.h"

#include <array>
#include <cstdio>

std::string BB_TimeStamp::Format() const
{
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d,%02d:%02d:%02d:%03d", m_time.wYear, m_time.wMonth,
                  m_time.wDay, m_time.wHour, m_time.wMinute, m_time.wSecond, m_time.wMilliseconds);
    return text.data();
}
