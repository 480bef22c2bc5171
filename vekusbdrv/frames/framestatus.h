#pragma once

/// How a converter frame or an adapter frame was built or found. The numbers appear in the log.
enum UsbFrameStatus : int {
    STS_EMPTY = -1,
    STS_OK = 0,
    STS_ERROR = 1,        ///< Not built.
    STS_ERR_LIMITERS = 2, ///< An adapter frame's start or end byte is missing.
    STS_ERR_LENGTH = 3,
    STS_ERR_CS = 4,
};
