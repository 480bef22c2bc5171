#pragma once

#include "tests/support/basics.h"
#include "vekusbdrv/frames/usbframe.h"

inline CVekFrame VekFrameOf(const std::string& hex)
{
    CVekFrame frame;
    frame.Alloc(64);
    frame.Set(support::FromHex(hex));
    return frame;
}

inline CUsbFrame UsbFrameOf(const std::string& hex)
{
    CUsbFrame frame;
    frame.Set(support::FromHex(hex));
    return frame;
}
