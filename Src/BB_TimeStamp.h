#pragma once

#include <windows.h>

#include <string>

/// The local wall-clock time of one moment.
class BB_TimeStamp {
public:
    BB_TimeStamp() { Refresh(); }
    explicit BB_TimeStamp(const SYSTEMTIME& time) : m_time(time) {}

    void Refresh() { GetLocalTime(&m_time); }

    /// Such as "2026-04-17,09:05:07:042": two columns of a log record.
    std::string Format() const;

private:
    SYSTEMTIME m_time{};
};
