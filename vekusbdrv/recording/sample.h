#pragma once

#include "vekusbdrv/frames/usbframe.h"

#include <array>

/// One received frame as recorded: a measurement when it is `valid`, otherwise the frame alone.
struct CSample {
    CSample() = default;
    /// Parses the frame.
    explicit CSample(CUsbFrame& rx);

    ByteSpan GetRaw() const { return ByteSpan(raw).first(rawLength); }

    double timeStamp = 0.0; ///< In microseconds of the adapter's clock.
    float flowAdc = 0.0F;
    float flowTau = 0.0F;
    UsbFrameStatus frameStatus = STS_OK;
    std::uint8_t flowStat = 0;
    bool valid = false;
    std::uint8_t rawLength = 0;
    std::array<std::uint8_t, CUsbFrame::kMaxSize> raw{};
};

static_assert(sizeof(CSample) <= 96, "the default buffer must stay under 9 MB");
