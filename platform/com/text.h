#pragma once

#include "platform/com/owners.h"

#include <string>
#include <string_view>

// Narrow texts are in the system's ANSI code page.
namespace com {

std::wstring ToWide(std::string_view text);

/// A null BSTR is the empty text.
std::string ToAnsi(BSTR text);

/// Never null, not even for the empty text.
Bstr ToBstr(std::string_view text);

} // namespace com
