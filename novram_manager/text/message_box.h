#pragma once

#include <string>

// Each box has no owner window, and the call waits until the user has closed it.
namespace novram {

/// Error boxes are captioned "error" or "Error"; each message keeps the one that users know.
void ShowError(const char* caption, const std::string& text);
void ShowWarning(const std::string& text);

} // namespace novram
