#include "vekusbdrv/recording/sample.h"

#include <algorithm>

CSample::CSample(CUsbFrame& rx)
{
    if (rx.GetBytes().size() <= raw.size()) {
        std::ranges::copy(rx.GetBytes(), raw.begin());
        rawLength = static_cast<std::uint8_t>(rx.GetLength());
    }
    CVekFrame converterFrame;
    if (rx.GetVekFrame(converterFrame, &timeStamp) && converterFrame.GetKind() == FRAME_DATA) {
        flowAdc = converterFrame.GetFlowAdc();
        flowTau = converterFrame.GetFlowTau();
        flowStat = converterFrame.GetFlowStat();
        valid = true;
    }
    frameStatus = rx.GetStatus();
}
