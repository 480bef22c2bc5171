#include "platform/com/text.h"

#include <new>

namespace com {

std::wstring ToWide(std::string_view text)
{
    const int length = static_cast<int>(text.size());
    std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string ToAnsi(BSTR text)
{
    const int length = static_cast<int>(SysStringLen(text));
    std::string ansi(WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, ansi.data(), static_cast<int>(ansi.size()), nullptr,
                        nullptr);
    return ansi;
}

Bstr ToBstr(std::string_view text)
{
    const std::wstring wide = ToWide(text);
    Bstr result(SysAllocStringLen(wide.data(), wide.size()));
    if (!result) {
        throw std::bad_alloc();
    }
    return result;
}

} // namespace com
