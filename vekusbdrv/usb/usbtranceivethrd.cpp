#include "vekusbdrv/usb/usbtranceivethrd.h"

#include "Src/BB_Trace.h"

#include <mutex>

namespace {

constexpr int kDefaultRecordSize = 90000;

// The groups of the adapter's own commands.
constexpr std::uint8_t kControlGroup = 1;
constexpr std::uint8_t kIdentityGroup = 2;
constexpr std::uint8_t kDataGroup = 3;
constexpr std::uint8_t kTestGroup = 8;

TranceiveStatus StatusOf(WaitResult result)
{
    switch (result) {
    case WaitResult::FrameCame: return TranceiveStatus::Success;
    case WaitResult::TimedOut: return TranceiveStatus::TimedOut;
    default: return TranceiveStatus::Failed;
    }
}

} // namespace

std::string CFirmwareVersion::ToText() const
{
    return std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(revision);
}

CUsbTranceiveThrd::CUsbTranceiveThrd(int outNumber, int inNumber, std::string name, int priority)
    : CUsbEndpointShell(outNumber, inNumber), BB_Thread(std::move(name), priority)
{
    m_sampleBuffer.Init(kDefaultRecordSize);
}

// --- The receive thread ---

void CUsbTranceiveThrd::Execute(int /*argument*/)
{
    ++m_acqLoops;
    const TransferResult result = ReceiveFrame();
    if (result == TransferResult::Done) {
        HandlePacket();
        return;
    }
    if (result == TransferResult::NoEndpoint) {
        BB_Trace("TRANSFER_ERROR\n");
    }
    ReportConnectionLost();
    Sleep(kRetryPauseMs);
}

void CUsbTranceiveThrd::HandlePacket()
{
    ++m_receivedFrames;
    if (GetReceiveFrame().GetVekFrame(m_converterFrame)) {
        HandleConverterFrame();
        SignalIfExpected();
    } else {
        ++m_badFrames;
    }
    if (m_sampleBuffer.IsEnabled()) {
        m_sampleBuffer.Add(CSample(GetReceiveFrame()));
    }
}

void CUsbTranceiveThrd::HandleConverterFrame()
{
    if (m_converterFrame.GetLength() == 0) {
        return;
    }
    if (const UsbFrameStatus status = m_converterFrame.Validate(); status != STS_OK) {
        BB_LOG_ERROR("Bad VEK command frame received, status=%d", status);
        return;
    }
    m_commInfo.Update(false);
    // Only on demand: a kernel call for every frame would cost a tenth of the recording rate.
    if (m_converterFrameWanted.exchange(false)) {
        SetEvent(m_converterFrameEvent.get());
    }
    m_moduleInfo.Update(m_converterFrame);
}

void CUsbTranceiveThrd::SignalIfExpected()
{
    const std::scoped_lock lock(m_awaitedLock);
    if (m_awaited && GetReceiveFrame().GetFcn() == ECH) {
        m_awaited->lastEchoWasStale = m_recentRequests.IsEarlier(m_converterFrame.GetBytes());
    }
    if (!IsExpectedFrame()) {
        return;
    }
    SignalFrame();
    // The response is armed here and not by the caller, who may wake only after it has come.
    if (m_awaited->responseFollows) {
        m_awaited->fcn = RES;
        m_awaited->responseFollows = false;
    } else {
        m_awaited.reset();
    }
}

/// Frames have no sequence number: these rules are all that ties a reply to its request.
bool CUsbTranceiveThrd::IsExpectedFrame()
{
    // A frame that was read before the request went out is no reply to it.
    if (!m_awaited || GetSendCountAtReceive() == m_awaited->sendCountBefore) {
        return false;
    }
    const CUsbFrame& frame = GetReceiveFrame();
    if (frame.GetFcn() != m_awaited->fcn || frame.GetGroup() != m_awaited->group ||
        frame.GetCommand() != m_awaited->command) {
        return false;
    }
    // All converter commands look alike so far. An earlier one's echo, or a response behind that, would
    // confirm a write that never happened or put a chunk of parameters in the wrong place.
    // A damaged converter frame does match: the driver core judges it and tries again without waiting.
    return !frame.IsConverterData() ||
           (m_converterFrame.GetKind() == FRAME_COMMAND && !m_awaited->lastEchoWasStale);
}

// --- Status ---

void CUsbTranceiveThrd::ResetConverterFrameEvent()
{
    ResetEvent(m_converterFrameEvent.get());
    m_converterFrameWanted = true;
}

HANDLE CUsbTranceiveThrd::GetConverterFrameEvent()
{
    ResetConverterFrameEvent();
    return m_converterFrameEvent.get();
}

void CUsbTranceiveThrd::ResetInfo()
{
    m_commInfo.Reset();
    m_moduleInfo.Clear();
}

void CUsbTranceiveThrd::ReportConnectionLost()
{
    m_commInfo.Update(true);
    m_moduleInfo.Clear();
}

// --- Transactions ---

TranceiveStatus CUsbTranceiveThrd::Tranceive(const CUsbFrame& request, CUsbFrame* response)
{
    return Transact(request, RES, response);
}

TranceiveStatus CUsbTranceiveThrd::TranceiveWithEcho(const CUsbFrame& request, CUsbFrame* response)
{
    return Transact(request, ECH, response);
}

TranceiveStatus CUsbTranceiveThrd::Transact(const CUsbFrame& request, FrameFcn firstReply,
                                            CUsbFrame* response)
{
    // Until there is a result, this holds what an exception would be reported as.
    TranceiveStatus status = TranceiveStatus::ExceptionWhileSending;
    try {
        Arm(request, firstReply, firstReply == ECH && response != nullptr);
        if (const TransferResult sent = SendFrame(request); sent != TransferResult::Done) {
            status = sent == TransferResult::Failed ? TranceiveStatus::SendFailed : TranceiveStatus::Failed;
        } else {
            status = TranceiveStatus::ExceptionWhileWaiting;
            status = AwaitReplies(firstReply, response);
        }
    } catch (...) {
        BB_LOG(SEVERITY_SEVERE, LOGMASK_ERROR, "*** CATCHED AT STATUS = %d", static_cast<int>(status));
    }
    Disarm();
    return status;
}

TranceiveStatus CUsbTranceiveThrd::AwaitReplies(FrameFcn firstReply, CUsbFrame* response)
{
    if (firstReply == ECH) {
        const WaitResult echo = WaitForFrame(ECH, nullptr);
        if (echo != WaitResult::FrameCame || response == nullptr) {
            return StatusOf(echo);
        }
    }
    return StatusOf(WaitForFrame(RES, response));
}

void CUsbTranceiveThrd::Arm(const CUsbFrame& request, FrameFcn firstReply, bool responseFollows)
{
    // A reply that came just too late for the last transaction has left its signal behind.
    ClearSignals();
    const std::scoped_lock lock(m_awaitedLock);
    m_recentRequests.Add(request.GetRequestPayload());
    m_awaited = {.fcn = firstReply,
                 .group = request.GetGroup(),
                 .command = request.GetCommand(),
                 .responseFollows = responseFollows,
                 .sendCountBefore = GetSendCount()};
}

void CUsbTranceiveThrd::Disarm()
{
    const std::scoped_lock lock(m_awaitedLock);
    m_awaited.reset();
}

// --- Adapter commands ---

TranceiveStatus CUsbTranceiveThrd::AdapterCommand(const Command& command, CUsbFrame* response)
{
    BB_LOG_INFO("%s", command.title);
    CUsbFrame request;
    request.Build(command.group, command.command);
    return Tranceive(request, response);
}

TranceiveStatus CUsbTranceiveThrd::ReadVersion(const Command& command, CFirmwareVersion& version)
{
    CUsbFrame response;
    const TranceiveStatus status = AdapterCommand(command, &response);
    if (status == TranceiveStatus::Success) {
        constexpr int first = CUsbFrame::kPayloadPos;
        version = {response.GetAt(first), response.GetAt(first + 1), response.GetAt(first + 2)};
    }
    return status;
}

TranceiveStatus CUsbTranceiveThrd::PingAdapter()
{
    return AdapterCommand({kControlGroup, 1, "Ping adapter"});
}

TranceiveStatus CUsbTranceiveThrd::ResetAdapter()
{
    return AdapterCommand({kControlGroup, 2, "Adapter reset (flush FIFO buffer)"});
}

TranceiveStatus CUsbTranceiveThrd::ReadAdapterFwVersion(CFirmwareVersion& version)
{
    return ReadVersion({kIdentityGroup, 1, "Read adapter firmware version"}, version);
}

TranceiveStatus CUsbTranceiveThrd::ReadAdapterHwVersion(CFirmwareVersion& version)
{
    return ReadVersion({kIdentityGroup, 2, "Read adapter hardware version"}, version);
}

TranceiveStatus CUsbTranceiveThrd::ReadAdapterHexSwitch(std::uint8_t& number)
{
    CUsbFrame response;
    const TranceiveStatus status =
        AdapterCommand({kIdentityGroup, 3, "Read adapter hex switch number"}, &response);
    number =
        status == TranceiveStatus::Success ? response.GetAt(CUsbFrame::kPayloadPos) >> 4 : kUnknownHexSwitch;
    return status;
}

TranceiveStatus CUsbTranceiveThrd::EnableConverterData()
{
    return AdapterCommand({kDataGroup, 1, "Enable converter data"});
}

TranceiveStatus CUsbTranceiveThrd::DisableConverterData()
{
    return AdapterCommand({kDataGroup, 2, "Disable converter data"});
}

TranceiveStatus CUsbTranceiveThrd::HangupAdapter()
{
    return AdapterCommand({kTestGroup, 3, "Hangup adapter"});
}
