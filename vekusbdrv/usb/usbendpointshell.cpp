/*
 * Moves control data and frames between one user and the adapter's endpoints, and hands received
 * frames from the reading thread to the waiting one. SetDevice comes first, as it picks the bulk
 * endpoints, and SetupControl precedes control transfers. ReceiveFrame fills the single receive
 * frame, SignalFrame copies it to the slot of its function and sets the event there, and
 * WaitForFrame sleeps on that event.
 */
#include "vekusbdrv/usb/usbendpointshell.h"

#include "Src/BB_Trace.h"

namespace {

// This also bounds how long a send is held up by a read that gets nothing: about 100 ms.
constexpr DWORD kTransferTimeoutMs = 100;
constexpr double kMicrosecondsPerMs = 1000.0;

} // namespace

CUsbEndpointShell::CUsbEndpointShell(int outNumber, int inNumber)
    : m_outNumber(outNumber), m_inNumber(inNumber)
{}

void CUsbEndpointShell::SetDevice(CUsbDevice* device)
{
    m_device = device;
    AssignEndpoints();
}

std::span<usb::Endpoint* const> CUsbEndpointShell::DeviceEndpoints() const
{
    const usb::Device* driverDevice = m_device != nullptr ? m_device->GetDriverDevice() : nullptr;
    return driverDevice != nullptr ? driverDevice->Endpoints() : std::span<usb::Endpoint* const>();
}

void CUsbEndpointShell::AssignEndpoints()
{
    // Cleared first, so that no pointer into a replaced device survives when the new one lacks a
    // matching endpoint.
    m_controlEndpoint = nullptr;
    m_outEndpoint = nullptr;
    m_inEndpoint = nullptr;

    const auto endpoints = DeviceEndpoints();
    // Pipe 0 is left out because SetupControl uses it as the control endpoint.
    for (int pipe = 1; pipe < std::ssize(endpoints); ++pipe) {
        usb::Endpoint* endpoint = endpoints[pipe];
        const bool in = endpoint->IsIn();
        // The number is compared for the endpoint's own direction. With out 2 and in 6, a bulk in
        // endpoint 6 is taken, but a bulk out endpoint 6 is compared with 2 and passed over.
        if (endpoint->IsBulk() && endpoint->Number() == (in ? m_inNumber : m_outNumber)) {
            (in ? m_inEndpoint : m_outEndpoint) = endpoint;
            endpoint->SetTimeout(kTransferTimeoutMs);
            BB_Trace("%s endpoint %i assigned to pipe nr. %i\n", in ? "In" : "Out", endpoint->Number(), pipe);
        }
    }
}

// --- Control transfers ---

bool CUsbEndpointShell::SetupControl(const usb::ControlSetup& setup)
{
    const auto endpoints = DeviceEndpoints();
    m_controlEndpoint = endpoints.empty() ? nullptr : endpoints.front();
    if (m_controlEndpoint == nullptr) {
        return false;
    }
    m_controlEndpoint->SetTimeout(kTransferTimeoutMs);
    m_setup = setup;
    return true;
}

// Runs the transfer under the mutex. Without an endpoint, moved keeps its value; a failed transfer
// sets it to 0, and a transfer that succeeds with 0 bytes is still Done.
template <class Transfer>
TransferResult CUsbEndpointShell::RunOnEp0(const char* verb, std::size_t& moved, Transfer transfer)
{
    if (m_controlEndpoint == nullptr) {
        BB_TRACE_AND_LOG(SEVERITY_SEVERE, LOGMASK_INFO, "Unable to %s data, no end point 0 exist", verb);
        return TransferResult::NoEndpoint;
    }
    const BB_Guard guard(*this);
    const std::optional<std::size_t> count = transfer();
    moved = count.value_or(0);
    if (!count) {
        BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, "Unable to %s data, end point 0 timeout", verb);
        return TransferResult::Failed;
    }
    return TransferResult::Done;
}

TransferResult CUsbEndpointShell::WriteEp0(ByteSpan data, std::size_t& moved)
{
    return RunOnEp0("send", moved, [&] { return m_controlEndpoint->ControlWrite(m_setup, data); });
}

TransferResult CUsbEndpointShell::ReadEp0(std::span<std::uint8_t> data, std::size_t& moved)
{
    return RunOnEp0("read", moved, [&] { return m_controlEndpoint->ControlRead(m_setup, data); });
}

// --- Frames ---

TransferResult CUsbEndpointShell::SendFrame(const CUsbFrame& frame)
{
    if (m_outEndpoint == nullptr) {
        BB_TRACE_AND_LOG(SEVERITY_SEVERE, LOGMASK_INFO, "Unable to send data, no end point exist");
        return TransferResult::NoEndpoint;
    }
    bool sent = false;
    {
        const BB_Guard guard(*this);
        // Counted before the write and under the mutex that reads hold. If 7 was noted before
        // sending, this makes it 8, so a frame read earlier still carries 7 and cannot pass for
        // the reply. A failed write counts too.
        ++m_sendCount;
        sent = m_outEndpoint->Write(frame.GetPacket()).has_value();
    }
    if (!sent) {
        BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, "Unable to send data, end point timeout");
        return TransferResult::Failed;
    }
    const std::string hex = frame.ToHex();
    // T is the time of the last frame received, not of this one; 2500 prints as 2.50 ms.
    BB_Trace(">>> Frame sent (Fcn=%d, T=%.2fms)     : %s\n", frame.GetFcn(),
             m_receiveTime / kMicrosecondsPerMs, hex.c_str());
    BB_LOG(SEVERITY_DEBUG, LOGMASK_INFO, "Frame TX (%s) : %s", frame.GetFcnStr(), hex.c_str());
    return TransferResult::Done;
}

TransferResult CUsbEndpointShell::ReceiveFrame()
{
    if (m_inEndpoint == nullptr) {
        Sleep(kRetryPauseMs);
        return TransferResult::NoEndpoint;
    }
    std::array<std::uint8_t, CUsbFrame::kMaxSize> inBuf{};
    std::optional<std::size_t> length;
    {
        const BB_Guard guard(*this);
        length = m_inEndpoint->Read(inBuf);
        // Taken under the same lock as the read, so that no send can slip in between.
        m_sendCountAtReceive = m_sendCount;
    }
    if (!length) {
        return TransferResult::Failed;
    }
    m_receiveFrame.Set(ByteSpan(inBuf).first(*length));
    m_receiveTime = m_receiveFrame.GetTime();
    return TransferResult::Done;
}

void CUsbEndpointShell::SignalFrame()
{
    const FrameFcn fcn = m_receiveFrame.GetFcn();
    FrameSlot& slot = m_slots.at(fcn);
    // Copied before SetEvent, so that the woken thread finds the whole frame. The event stays set
    // if nobody waits yet, so a quick reply is not lost.
    slot.frame.CopyFrom(m_receiveFrame);
    BB_Trace("Signalling event id = %d\n", fcn);
    SetEvent(slot.event.get());
}

void CUsbEndpointShell::ClearSignals()
{
    for (const FrameSlot& slot : m_slots) {
        ResetEvent(slot.event.get());
    }
}

WaitResult CUsbEndpointShell::WaitForFrame(FrameFcn fcn, CUsbFrame* out)
{
    const auto& [frame, event] = m_slots.at(fcn);
    const unsigned handle = HandleToUlong(event.get());
    BB_Trace("Waiting for frame (Fcn=%d, Handle=%X)\n", fcn, handle);

    // A successful wait resets the event, so one signal ends one wait. Echo and response are
    // separate waits, which together can take 10 s at the default of 5000 ms.
    const DWORD outcome = WaitForSingleObject(event.get(), m_frameWaitMs);
    if (outcome == WAIT_TIMEOUT) {
        BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, "Timeout with receiving frame (Fcn=%d)", fcn);
        return WaitResult::TimedOut;
    }
    if (outcome != WAIT_OBJECT_0) {
        BB_TRACE_AND_LOG(SEVERITY_SEVERE, LOGMASK_INFO, "Error with receiving frame");
        return WaitResult::Failed;
    }

    if (out != nullptr) {
        BB_Trace("Frame copied\n");
        out->CopyFrom(frame);
    } else {
        BB_Trace("No VEK frame expected\n");
    }
    const std::string hex = frame.ToHex();
    BB_Trace("<<< Frame received (Fcn=%d, T=%.2fms, Handle=%X) : %s\n", frame.GetFcn(),
             frame.GetTime() / kMicrosecondsPerMs, handle, hex.c_str());
    BB_LOG(SEVERITY_DEBUG, LOGMASK_INFO, "Frame RX (%s) : %s", frame.GetFcnStr(), hex.c_str());
    return WaitResult::FrameCame;
}
