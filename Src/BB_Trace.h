#pragma once

#include "Src/BB_Log.h"

/// Writes to the debugger output, whatever the log settings say.
[[gnu::format(gnu_printf, 1, 2)]] void BB_Trace(const char* format, ...);

/// Traces a line and logs the same text. The arguments are evaluated twice.
#define BB_TRACE_AND_LOG(severity, mask, format, ...)                                                        \
    (BB_Trace(format "\n" __VA_OPT__(, ) __VA_ARGS__),                                                       \
     BB_LOG(severity, mask, format __VA_OPT__(, ) __VA_ARGS__))
