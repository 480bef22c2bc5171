#include "vekusbdrv/core/vekmain.h"

#include "Src/BB_RegistryHandler.h"
#include "Src/BB_Trace.h"

#include <algorithm>
#include <mutex>

using enum DrvResult;

namespace {

constexpr const char* kSettingsKey = "Software\\Dravemot\\VekUsbDrv";

constexpr int kTries = 3;

// How long the converter may take to send a frame again.
constexpr DWORD kColdStartWaitMs = 5000;
constexpr DWORD kStartupWaitMs = 500;
constexpr DWORD kClearInfoWaitMs = 100;

constexpr float kComplete = 100.0F;

// Cores live in any number of apartments.
win32::SlimLock livingCoresLock;
int livingCores = 0;

bool Succeeded(TranceiveStatus status)
{
    return status == TranceiveStatus::Success;
}

double SecondsSince(DWORD tickCount)
{
    return (GetTickCount() - tickCount) / 1000.0;
}

const char* StatusName(UsbFrameStatus status)
{
    switch (status) {
    case STS_OK: return "STS_OK";
    case STS_ERR_LENGTH: return "STS_ERR_LENGTH";
    case STS_ERR_CS: return "STS_ERR_CS";
    default: return "ERR";
    }
}

/// The one place that decides whether a converter's response may be used.
bool TakeResponse(CUsbFrame& usbFrame, CVekFrame& response)
{
    BB_Trace("VekRxFrame = ");
    usbFrame.GetVekFrame(response);
    BB_Trace("%s\n", StatusName(response.Validate()));
    return response.GetStatus() == STS_OK;
}

} // namespace

class CVekMain::ActivityScope {
public:
    ActivityScope(CVekMain& core, Activity activity) : m_core(core) { m_core.m_activity = activity; }
    ActivityScope(const ActivityScope&) = delete;
    ActivityScope& operator=(const ActivityScope&) = delete;
    ~ActivityScope() { m_core.m_activity = Activity::Idle; }

private:
    CVekMain& m_core;
};

// --- Lifetime and log settings ---

CVekMain::LogUser::LogUser()
{
    const std::scoped_lock lock(livingCoresLock);
    ++livingCores;
}

CVekMain::LogUser::~LogUser()
{
    const std::scoped_lock lock(livingCoresLock);
    --livingCores;
}

void CVekMain::ReleaseLogIfUnused()
{
    const std::scoped_lock lock(livingCoresLock);
    if (livingCores == 0) {
        BB_Log::GetInstance()->ReleasePermanentReference();
    }
}

CVekMain::CVekMain()
{
    InitLogSettings();
}

void CVekMain::InitLogSettings()
{
    BB_RegistryHandler registry;
    registry.SetRoot(BB_RegistryHandler::ROOT_LOCAL_MACHINE);
    registry.CreateKey(kSettingsKey);
    registry.SetKey(kSettingsKey);

    if (!registry.ValueExists("LogFileName")) {
        registry.WriteString("LogFileName", "VekUsbDrv.log");
        registry.WriteDword("LogFileSize", 0);
        registry.WriteDword("LogSeverity", 0);
        registry.WriteDword("LogDebugMask", 0);
        registry.WriteDword("LogRefresh", 1);
        registry.WriteDword("LogFilter", 0);
    }
    if (registry.ValueExists("LogRefresh") && registry.ReadDword("LogRefresh") != 0) {
        BB_LogFiles::FromSetting(registry.ReadString("LogFileName")).Remove();
    }
    BB_Log::GetInstance()->Init(__FILE_NAME__, __LINE__, kSettingsKey);
}

// --- Connection ---

DrvResult CVekMain::Connect(Mode mode)
{
    if (IsBusy()) {
        return NO_SUCCES;
    }
    if (!m_link) {
        auto link = std::make_unique<CUsbLink>();
        link->Open();
        m_link = std::move(link);
    }
    CSampleBuffer* buffer = GetSampleBuffer();
    if (buffer == nullptr) {
        return NO_ADAPTER;
    }
    if (mode == Mode::RecordEveryFrame) {
        buffer->Enable(true);
        buffer->SetFilter(FILTER_EVERY_FRAME);
    }
    return StartAdapter();
}

DrvResult CVekMain::Disconnect()
{
    if (IsBusy()) {
        return NO_SUCCES;
    }
    if (!m_link) {
        return NO_ADAPTER;
    }
    m_link.reset();
    return SUCCES;
}

DrvResult CVekMain::StartAdapter()
{
    if (!Succeeded(GetTranceiver()->ResetAdapter())) {
        return NO_FIRMARE;
    }
    if (ReadAdapterInfo() != SUCCES) {
        return NO_SUCCES;
    }
    // Not checked: if it fails, no frames arrive, and the next operation says so.
    GetTranceiver()->EnableConverterData();
    return SUCCES;
}

DrvResult CVekMain::ReadAdapterInfo()
{
    DrvResult result = NO_FIRMARE;
    std::string versionText;
    std::uint8_t hexSwitch = CUsbTranceiveThrd::kUnknownHexSwitch;
    if (CFirmwareVersion version; Succeeded(GetTranceiver()->ReadAdapterFwVersion(version))) {
        versionText = version.ToText();
        result = Succeeded(GetTranceiver()->ReadAdapterHexSwitch(hexSwitch)) ? SUCCES : NO_SUCCES;
    }
    BB_LOG_INFO("--------- ADAPTER INFO -----------");
    BB_LOG_INFO("Adapter Firmware version : %s", versionText.c_str());
    BB_LOG_INFO("Adapter number           : %d", hexSwitch);
    BB_LOG_INFO("----------------------------------");
    return result;
}

int CVekMain::GetAdapterCount() const
{
    return m_link ? m_link->GetDevice()->GetDeviceCount() : 0;
}

CSampleBuffer* CVekMain::GetSampleBuffer() const
{
    return GetTranceiver() != nullptr ? &GetTranceiver()->GetSampleBuffer() : nullptr;
}

std::uint8_t CVekMain::GetCommInfo() const
{
    return GetTranceiver() != nullptr ? GetTranceiver()->GetCommInfo() : COMM_LOST;
}

std::uint8_t CVekMain::GetModulInfo() const
{
    return GetTranceiver() != nullptr ? GetTranceiver()->GetModulInfo() : 0;
}

std::uint8_t CVekMain::GetDeviceInfo() const
{
    return GetTranceiver() != nullptr ? GetTranceiver()->GetDeviceInfo() : 0;
}

DrvResult CVekMain::ClearInfo()
{
    if (GetTranceiver() == nullptr) {
        return NO_ADAPTER;
    }
    GetTranceiver()->ResetInfo();
    if (!WaitForConverterFrame(kClearInfoWaitMs)) {
        BB_LOG_INFO("No converter frames received");
    }
    return SUCCES;
}

bool CVekMain::WaitForConverterFrame(DWORD milliseconds)
{
    return WaitForSingleObject(GetTranceiver()->GetConverterFrameEvent(), milliseconds) == WAIT_OBJECT_0;
}

// --- Progress ---

void CVekMain::SetProgress(DWORD sleepMs, float percent)
{
    Sleep(sleepMs);
    m_progress = percent;
    PumpMessages();
}

void CVekMain::ReportStep(std::size_t step, std::size_t lastStep)
{
    m_progress = static_cast<float>(step) * kComplete / static_cast<float>(lastStep);
    PumpMessages();
}

void CVekMain::PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) {
            DispatchMessageW(&message);
        }
    }
}

// --- Converter commands ---

/// A command without a response is confirmed by the adapter's echo alone.
bool CVekMain::HandleVekCommand(const CVekFrame& request, CVekFrame* response)
{
    CUsbFrame usbRequest;
    CUsbFrame usbResponse;
    usbRequest.BuildWithPayload(CUsbFrame::kConverterGroup, CUsbFrame::kConverterCommand, request.GetBytes());

    for (int attempt = 1; attempt <= kTries; ++attempt) {
        BB_Trace("-----------------------------------------\n");
        const TranceiveStatus status =
            GetTranceiver()->TranceiveWithEcho(usbRequest, response != nullptr ? &usbResponse : nullptr);
        BB_Trace("Handling VekCommand, Try = %d, Result = %d\n", attempt, static_cast<int>(status));
        if (Succeeded(status) && (response == nullptr || TakeResponse(usbResponse, *response))) {
            return true;
        }
        ++m_retryCount;
    }
    return false;
}

/// What the three block transfers have in common; `steps` tells whether all went well.
template <class Steps>
DrvResult CVekMain::TransferBlock(ByteSpan block, std::size_t neededSize, Steps steps)
{
    if (IsBusy()) {
        return NO_SUCCES;
    }
    const ActivityScope scope(*this, Activity::TransferringBlock);
    m_progress = 0.0F;
    if (block.data() == nullptr) {
        return NO_ADAPTER;
    }
    if (!IsConverterConnected()) {
        return NO_CONNECTION;
    }
    return block.size() >= neededSize && steps() ? SUCCES : NO_SUCCES;
}

DrvResult CVekMain::ReadGPara(std::span<std::uint8_t> block)
{
    using converter::kChunks;
    return TransferBlock(block, converter::kParamBlockSize, [&] {
        std::ranges::fill(block, 0);
        for (std::size_t k = 0; k < kChunks.size(); ++k) {
            if (!ReadChunk(kChunks[k], block)) {
                m_progress = kComplete;
                return false;
            }
            ReportStep(k, kChunks.size() - 1);
        }
        return true;
    });
}

bool CVekMain::ReadChunk(const converter::Chunk& chunk, std::span<std::uint8_t> block)
{
    CVekFrame response;
    if (!HandleVekCommand(converter::ReadChunkRequest(chunk), &response)) {
        return false;
    }
    // Another size means another layout: taking it would shift or drop parameters.
    const ByteSpan data = converter::ChunkData(response);
    if (data.size() != chunk.size) {
        return false;
    }
    std::ranges::copy(data, block.subspan(chunk.offset).begin());
    BB_Trace("Adding %d bytes to block, total = %d\n", static_cast<int>(chunk.size),
             static_cast<int>(chunk.offset + chunk.size));
    return true;
}

DrvResult CVekMain::WriteGPara(ByteSpan block)
{
    using converter::kChunks;
    return TransferBlock(block, converter::kParamBlockSize, [&] {
        for (std::size_t k = 0; k < kChunks.size(); ++k) {
            if (!HandleVekCommand(converter::WriteChunkRequest(kChunks[k], block))) {
                return false;
            }
            ReportStep(k, kChunks.size() - 1);
        }
        return true;
    });
}

DrvResult CVekMain::ReadInfo(std::span<std::uint8_t> block)
{
    if (GetTranceiver() == nullptr && !IsBusy()) {
        m_progress = 0.0F;
        return NO_ADAPTER;
    }
    return TransferBlock(block, converter::kInfoBlockSize, [&] {
        std::ranges::fill(block, 0);
        const std::uint8_t present = GetModulInfo();
        for (std::uint8_t module = 1; module <= CModuleInfo::kLastModule; ++module) {
            if ((present & CModuleInfo::ModuleBit(module)) != 0 && !ReadModule(module, block)) {
                return false;
            }
            ReportStep(module, CModuleInfo::kLastModule);
        }
        return present != 0;
    });
}

bool CVekMain::ReadModule(std::uint8_t module, std::span<std::uint8_t> block)
{
    CVekFrame response;
    if (!HandleVekCommand(converter::ModuleInfoRequest(module), &response)) {
        return false;
    }
    const auto target = block.subspan(module * converter::kModuleBlockSize, converter::kModuleBlockSize);
    std::ranges::copy(converter::ModuleAnswer(response), target.begin());
    std::ranges::copy(GetTranceiver()->GetModuleData(module),
                      target.subspan(converter::kModuleAnswerSize).begin());
    BB_Trace("Adding 15 bytes to block for module %d\n", module);
    return true;
}

DrvResult CVekMain::CheckDisplay() const
{
    if (!IsConverterConnected()) {
        return NO_CONNECTION;
    }
    return (GetModulInfo() & CModuleInfo::ModuleBit(CModuleInfo::kDisplayModule)) != 0 ? SUCCES : NO_DISPLAY;
}

DrvResult CVekMain::ReadTotals(double* negative, double* positive)
{
    if (negative == nullptr || positive == nullptr) {
        return NO_ADAPTER;
    }
    if (const DrvResult display = CheckDisplay(); display != SUCCES) {
        return display;
    }
    CVekFrame response;
    const auto totals = HandleVekCommand(converter::ReadTotalsRequest(), &response)
                            ? converter::ParseTotals(response)
                            : std::nullopt;
    if (!totals) {
        return NO_SUCCES;
    }
    *positive = totals->positive;
    *negative = totals->negative;
    BB_LOG_INFO("ReadTotals(), Pos = %.3f, Neg = %.3f", totals->positive, totals->negative);
    return SUCCES;
}

DrvResult CVekMain::WriteTotals(double negative, double positive)
{
    BB_LOG_INFO("WriteTotals(), Pos = %.3f, Neg = %.3f", positive, negative);
    if (const DrvResult display = CheckDisplay(); display != SUCCES) {
        return display;
    }
    const CVekFrame request = converter::WriteTotalsRequest({.negative = negative, .positive = positive});
    return HandleVekCommand(request) ? SUCCES : NO_SUCCES;
}

DrvResult CVekMain::DeviceColdStart()
{
    if (!IsConverterConnected()) {
        return NO_CONNECTION;
    }
    const DWORD start = GetTickCount();
    if (!HandleVekCommand(converter::ColdStartRequest())) {
        return NO_SUCCES;
    }
    BB_LOG_INFO("Waiting for new converter frame....");
    if (!WaitForConverterFrame(kColdStartWaitMs)) {
        BB_LOG_ERROR("Connection lost, waited for : %f seconds", SecondsSince(start));
        return NO_CONNECTION;
    }
    BB_LOG_INFO("Connection recovered after: %f seconds", SecondsSince(start));
    if (!HandleVekCommand(converter::FinishColdStartRequest())) {
        return NO_SUCCES;
    }
    BB_LOG_INFO("DeviceColdStart - Operation completed");
    return SUCCES;
}

DrvResult CVekMain::DeviceStartup()
{
    if (!IsConverterConnected()) {
        return NO_CONNECTION;
    }
    if (!HandleVekCommand(converter::StartupRequest())) {
        return NO_SUCCES;
    }
    BB_LOG_INFO("Waiting for new converter frame....");
    const DWORD start = GetTickCount();
    if (!WaitForConverterFrame(kStartupWaitMs)) {
        BB_LOG_ERROR("Connection lost, waited for : %f seconds", SecondsSince(start));
        return NO_CONNECTION;
    }
    BB_LOG_INFO("New converter frame received after: %f seconds", SecondsSince(start));
    return SUCCES;
}

// --- Recording ---

DrvResult CVekMain::CheckRecording() const
{
    if (GetSampleBuffer() == nullptr) {
        return NO_ADAPTER;
    }
    return IsConverterConnected() ? SUCCES : NO_CONNECTION;
}

DrvResult CVekMain::StartRecord()
{
    if (const DrvResult ready = CheckRecording(); ready != SUCCES) {
        return ready;
    }
    if (!GetSampleBuffer()->CanStore()) {
        return NO_SUCCES;
    }
    GetSampleBuffer()->Clear();
    if (!Succeeded(GetTranceiver()->EnableConverterData())) {
        return NO_ADAPTER;
    }
    GetSampleBuffer()->Enable(true);
    return SUCCES;
}

DrvResult CVekMain::StopRecord()
{
    if (const DrvResult ready = CheckRecording(); ready != SUCCES) {
        return ready;
    }
    if (!GetSampleBuffer()->IsEnabled()) {
        return SUCCES;
    }
    // Enable, not disable: the frames must keep coming, since they are what shows the converter connected.
    if (!Succeeded(GetTranceiver()->EnableConverterData())) {
        return NO_ADAPTER;
    }
    GetSampleBuffer()->Enable(false);
    BB_LOG_INFO("StopRecord(), Count = %d samples", GetRecordCount());
    return SUCCES;
}

DrvResult CVekMain::ReadMData(float& flowAdc, float& flowTau, double& timeStamp, std::uint8_t& status)
{
    if (GetSampleBuffer() == nullptr) {
        return NO_ADAPTER;
    }
    const CSample sample = GetSampleBuffer()->ReadNext();
    if (!sample.valid) {
        return NO_SUCCES;
    }
    flowAdc = sample.flowAdc;
    flowTau = sample.flowTau;
    timeStamp = sample.timeStamp;
    status = sample.flowStat;
    return SUCCES;
}

DrvResult CVekMain::CalcRecordInfo(int start, int count, CalcBlock& result)
{
    if (GetTranceiver() == nullptr) {
        return NO_ADAPTER;
    }
    const CRecordAnalysis& analysis = GetTranceiver()->GetRecordAnalysis();
    const CalcResult adc = analysis.Calc(start, count, FlowValue::Adc);
    const CalcResult last = adc.Bad == 0 ? analysis.Calc(start, count, FlowValue::Tau) : adc;

    // Zeros from a range without samples would look like a measurement of zero flow. Both passes are
    // tested, since a ring may wrap between them.
    const bool good = adc.Bad == 0 && adc.N > 0 && last.N > 0;
    const CalcBlock values =
        good ? CalcBlock{adc.Min, adc.Max, adc.Avg, last.Min, last.Max, last.Avg} : CalcBlock{};
    BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO,
                     "Analysis results : N=%u, t=%.3fs, Bad=%u, AdcMin=%f, AdcMax=%f, AdcAvg=%f, "
                     "TauMin=%f, TauMax=%f, TauAvg=%f",
                     last.N, last.t / 1e6, last.Bad, values[0], values[1], values[2], values[3], values[4],
                     values[5]);
    if (!good) {
        return NO_SUCCES;
    }
    result = values;
    return SUCCES;
}

int CVekMain::AskBuffer(int (CSampleBuffer::*getter)() const) const
{
    const CSampleBuffer* buffer = GetSampleBuffer();
    return buffer != nullptr ? (buffer->*getter)() : 0;
}

void CVekMain::SetRecordMode(int mode)
{
    if (CSampleBuffer* buffer = GetSampleBuffer()) {
        buffer->SetMode(mode);
    }
}

void CVekMain::SetRecordSize(int samples)
{
    if (CSampleBuffer* buffer = GetSampleBuffer()) {
        buffer->Init(samples);
    }
}

int CVekMain::GetRecordIndex() const
{
    switch (GetRecordMode()) {
    case LINEAR: return AskBuffer(&CSampleBuffer::GetWriteIndex);
    case CYCLIC: return AskBuffer(&CSampleBuffer::GetUnreadCount);
    default: return 0;
    }
}

void CVekMain::SetFlowIndex(int index)
{
    if (const CSampleBuffer* buffer = GetSampleBuffer()) {
        m_flowIndex = index;
        m_currentSample = buffer->GetAt(index);
    }
}

// --- Firmware ---

bool CVekMain::FirmwareDownload(const char* path)
{
    if (IsBusy()) {
        return false;
    }
    const ActivityScope scope(*this, Activity::DownloadingFirmware);

    bool ok = false;
    if (GetAdapterCount() > 0 && m_link->GetControl() != nullptr) {
        // Nothing tells when the adapter has left the bus and come back, so the pauses are fixed.
        SetProgress(100, 20);
        m_link->Restart(true);
        SetProgress(1000, 40);
        const bool written = m_link->GetControl()->DownloadFirmware(path);
        for (const float percent : {60.0F, 70.0F, 80.0F, 90.0F}) {
            SetProgress(1000, percent);
        }
        m_link->Restart(false);
        SetProgress(1000, kComplete);
        ok = written && StartAdapter() == SUCCES;
    }
    SetProgress(0, kComplete);
    return ok;
}
