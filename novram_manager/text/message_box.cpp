#include "novram_manager/text/message_box.h"

#include <windows.h>

namespace novram {

void ShowError(const char* caption, const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), caption, MB_OK | MB_ICONERROR);
}

void ShowWarning(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONWARNING);
}

} // namespace novram
