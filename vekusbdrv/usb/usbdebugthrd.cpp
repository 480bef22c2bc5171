#include "vekusbdrv/usb/usbdebugthrd.h"

#include "Src/BB_Trace.h"

namespace {

constexpr DWORD kPollPeriodMs = 1000;

} // namespace

CUsbDebugThrd::CUsbDebugThrd(int outNumber, int inNumber, std::string name, int priority)
    : CUsbEndpointShell(outNumber, inNumber), BB_Thread(std::move(name), priority)
{}

void CUsbDebugThrd::Execute(int /*argument*/)
{
    ++m_debugLoops;
    Sleep(kPollPeriodMs);
    if (ReceiveFrame() != TransferResult::Done) {
        return;
    }
    // The text starts where a frame's payload would, but the packet is not checked as a frame.
    const CUsbFrame& packet = GetReceiveFrame();
    std::string text;
    for (int pos = CUsbFrame::kPayloadPos; packet.GetAt(pos) != 0; ++pos) {
        text += static_cast<char>(packet.GetAt(pos));
    }
    BB_TRACE_AND_LOG(SEVERITY_DEBUG, LOGMASK_ADAPTER_DEBUG, "Adapter debug info : '%s'", text.c_str());
}
