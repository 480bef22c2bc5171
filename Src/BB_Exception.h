#pragma once

#include "Src/BB_TimeStamp.h"

#include <array>
#include <exception>

/// The area that failed.
enum BB_ExceptionCode : int {
    BB_CODE_REGISTRY = 9,
    BB_CODE_THREAD = 14,
};

/// Logs itself when it is made, so that a failure reaches the log even if the catcher says nothing.
class BB_Exception : public std::exception {
public:
    /// `file` must outlive the exception, as a literal does.
    [[gnu::format(gnu_printf, 5, 6)]] BB_Exception(const char* file, int line, int code, const char* format,
                                                   ...);

    const char* what() const noexcept override { return m_message.data(); }
    int GetCode() const { return m_code; }
    const char* GetFile() const { return m_file; }
    int GetLine() const { return m_line; }
    const BB_TimeStamp& GetTime() const { return m_time; }

private:
    std::array<char, 1024> m_message{};
    int m_code;
    const char* m_file;
    int m_line;
    BB_TimeStamp m_time;
};

#define BB_THROW(code, ...) throw BB_Exception(__FILE_NAME__, __LINE__, code, __VA_ARGS__)
