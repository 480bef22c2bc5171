#pragma once

/// How an operation of the driver core ended. CVekDrv maps these to the numbers that hosts see.
enum class DrvResult {
    SUCCES = 0,
    NO_SUCCES = 1,
    NO_ADAPTER = 2, ///< Also: an argument is missing, or the adapter refused to switch recording.
    TIMEOUT = 3,
    NO_CONNECTION = 4, ///< Converter frames are not arriving.
    NO_DISPLAY = 5,
    NO_FIRMARE = 6, ///< The adapter does not answer.
    INVALID_PARAM = 7,
};
