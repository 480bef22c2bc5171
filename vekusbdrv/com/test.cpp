#include "vekusbdrv/com/test.h"

#include "Src/BB_Trace.h"
#include "platform/com/text.h"

#include <functional>
#include <numeric>

#define LOG_ENTRY(...) BB_LOG_INFO("### " __VA_ARGS__)

using com::Required;

namespace {

/// A write of the parameter block's first chunk: it overwrites 32 of the converter's parameter bytes.
constexpr std::array<std::uint8_t, 37> kLongCommand{
    0x00, 0x25, 0x04, 0x02, 0x3A, 0x0A, 0xF9, 0x6E, 0x08, 0x3A, 0x36, 0x0B, 0x61,
    0x00, 0x02, 0x3C, 0x75, 0xC2, 0x8F, 0x40, 0x79, 0x99, 0x9A, 0xB4, 0x81, 0x2C,
    0x2D, 0x00, 0x10, 0x0A, 0x0A, 0x4A, 0x0A, 0x00, 0x00, 0x08, 0xB0};
/// Asks module 7 for its information.
constexpr std::array<std::uint8_t, 6> kShortMessage{0x07, 0x06, 0x78, 0x10, 0x00, 0x95};

constexpr std::uint8_t kLedGroup = 0x02;
constexpr std::uint8_t kLedCommand = 0x04;

constexpr DWORD kSoakPauseMs = 500;
constexpr LONG kTranceiveSuccess = static_cast<LONG>(TranceiveStatus::Success);

double MillisecondsOf(const CSample& sample)
{
    return sample.timeStamp / 1000.0;
}

const char* StatusText(UsbFrameStatus status)
{
    switch (status) {
    case STS_EMPTY: return "EMPTY";
    case STS_OK: return "OK";
    case STS_ERR_LIMITERS: return "NO LIMITERS";
    case STS_ERR_LENGTH: return "LENGTH ERROR";
    case STS_ERR_CS: return "CHECKSUM ERROR";
    default: return "ERROR";
    }
}

} // namespace

CTest::CTest() : DualObject(CLSID_CTest, com::NameLookup::MembersAndAccessors)
{
    m_core.Connect(CVekMain::Mode::RecordEveryFrame);
}

// --- Counters ---

template <class Object, class Getter>
HRESULT CTest::GetCounter(const Object* object, Getter getter, LONG* value)
{
    return Return(value, [&] { return object != nullptr ? std::invoke(getter, object) : *value; });
}

STDMETHODIMP CTest::get_ReceivedFrames(LONG* value)
{
    return GetCounter(m_core.GetTranceiver(), &CUsbTranceiveThrd::GetReceivedFrames, value);
}

STDMETHODIMP CTest::get_BadFrames(LONG* value)
{
    return GetCounter(m_core.GetTranceiver(), &CUsbTranceiveThrd::GetBadFrames, value);
}

STDMETHODIMP CTest::get_AcqLoops(LONG* value)
{
    return GetCounter(m_core.GetTranceiver(), &CUsbTranceiveThrd::GetAcqLoops, value);
}

STDMETHODIMP CTest::get_DebugLoops(LONG* value)
{
    return GetCounter(Link().GetDebugThrd(), &CUsbDebugThrd::GetDebugLoops, value);
}

STDMETHODIMP CTest::get_RecordSize(LONG* value)
{
    return GetCounter(m_core.GetSampleBuffer(), &CSampleBuffer::GetSize, value);
}

STDMETHODIMP CTest::get_RecordReadIndex(LONG* value)
{
    return GetCounter(m_core.GetSampleBuffer(), &CSampleBuffer::GetReadIndex, value);
}

STDMETHODIMP CTest::get_RecordCount(LONG* value)
{
    // This object's buffer is always linear, so this is its write index.
    return Return(value, [&] { return m_core.GetRecordIndex(); });
}

// --- Recorded frames ---

std::optional<CSample> CTest::StoredSample(LONG index) const
{
    if (index < 0 || index >= m_core.GetRecordIndex()) {
        return std::nullopt;
    }
    return m_core.GetSampleBuffer()->GetAt(index);
}

std::string CTest::FormatFrameHex(const CSample& sample)
{
    return CByteBuffer::ToHex(sample.GetRaw());
}

STDMETHODIMP CTest::GetFrameString(LONG bufferIndex, BSTR* frameData, double* timeStamp, LONG* retVal)
{
    return Return(retVal, [&] {
        Required(frameData);
        Required(timeStamp);
        const auto sample = StoredSample(bufferIndex);
        com::Bstr text = com::ToBstr(sample ? FormatFrameHex(*sample) : "test");
        SysFreeString(std::exchange(*frameData, text.release()));
        if (sample) {
            *timeStamp = MillisecondsOf(*sample);
        }
        return sample.has_value();
    });
}

STDMETHODIMP CTest::GetValues(LONG bufferIndex, double* timeStamp, float* adcValue, float* filteredValue,
                              LONG* retVal)
{
    return Return(retVal, [&] {
        Required(timeStamp);
        Required(adcValue);
        Required(filteredValue);
        const auto sample = StoredSample(bufferIndex);
        if (!sample || sample->frameStatus != STS_OK) {
            return false;
        }
        *timeStamp = MillisecondsOf(*sample);
        *adcValue = sample->flowAdc;
        *filteredValue = sample->flowTau;
        return true;
    });
}

STDMETHODIMP CTest::GetFrameStatus(LONG bufferIndex, BSTR* frameStatus, LONG* retVal)
{
    return Return(retVal, [&] {
        Required(frameStatus);
        const auto sample = StoredSample(bufferIndex);
        *frameStatus = com::ToBstr(StatusText(sample ? sample->frameStatus : STS_ERROR)).release();
        return sample.has_value();
    });
}

STDMETHODIMP CTest::ClearAndResetBuffer(LONG* retVal)
{
    return Return(retVal, [&] {
        CSampleBuffer* buffer = m_core.GetSampleBuffer();
        if (buffer != nullptr) {
            buffer->Clear();
        }
        return buffer != nullptr;
    });
}

// --- Adapter commands ---

template <class Command, class... Outputs>
LONG CTest::RunCommand(Command command, Outputs&... outputs)
{
    CUsbTranceiveThrd* tranceiver = m_core.GetTranceiver();
    return tranceiver != nullptr ? static_cast<LONG>(std::invoke(command, tranceiver, outputs...)) : 0;
}

STDMETHODIMP CTest::EnableConverterData(LONG* retVal)
{
    return Return(retVal, [&] {
        LOG_ENTRY("EnableConverterData()");
        return RunCommand(&CUsbTranceiveThrd::EnableConverterData);
    });
}

STDMETHODIMP CTest::DisableConverterData(LONG* retVal)
{
    return Return(retVal, [&] {
        LOG_ENTRY("DisableConverterData()");
        return RunCommand(&CUsbTranceiveThrd::DisableConverterData);
    });
}

STDMETHODIMP CTest::HangNow(LONG* retVal)
{
    return Return(retVal, [&] { return RunCommand(&CUsbTranceiveThrd::HangupAdapter); });
}

HRESULT CTest::GetVersion(TranceiveStatus (CUsbTranceiveThrd::*read)(CFirmwareVersion&), BSTR* text,
                          LONG* retVal)
{
    return Return(retVal, [&] {
        Required(text);
        CFirmwareVersion version;
        const LONG status = RunCommand(read, version);
        *text = com::ToBstr(m_core.GetTranceiver() != nullptr ? version.ToText() : "Err").release();
        return status;
    });
}

STDMETHODIMP CTest::GetAdapterFwVersion(BSTR* adapterFwVersion, LONG* retVal)
{
    return GetVersion(&CUsbTranceiveThrd::ReadAdapterFwVersion, adapterFwVersion, retVal);
}

STDMETHODIMP CTest::GetAdapterHwVersion(BSTR* adapterHwVersion, LONG* retVal)
{
    return GetVersion(&CUsbTranceiveThrd::ReadAdapterHwVersion, adapterHwVersion, retVal);
}

STDMETHODIMP CTest::ReadHexSwitch(unsigned char* hexSwitch, LONG* retVal)
{
    return Return(retVal, [&] {
        Required(hexSwitch) = CUsbTranceiveThrd::kUnknownHexSwitch;
        return RunCommand(&CUsbTranceiveThrd::ReadAdapterHexSwitch, *hexSwitch) == kTranceiveSuccess;
    });
}

// --- Test requests. Those named Send give 0 whatever happens; their replies are in the record. ---

bool CTest::SendWithEcho(std::uint8_t group, std::uint8_t command, ByteSpan payload, bool awaitResponse)
{
    CUsbFrame request;
    CUsbFrame dropped;
    CUsbFrame* response = awaitResponse ? &dropped : nullptr;
    request.BuildWithPayload(group, command, payload);
    return RunCommand(&CUsbTranceiveThrd::TranceiveWithEcho, request, response) == kTranceiveSuccess;
}

bool CTest::SendToConverter(ByteSpan frame, bool awaitResponse)
{
    return SendWithEcho(CUsbFrame::kConverterGroup, CUsbFrame::kConverterCommand, frame, awaitResponse);
}

STDMETHODIMP CTest::SendRequest(unsigned char groupByte, unsigned char commandByte, LONG* retVal)
{
    return Return(retVal, [&] {
        LOG_ENTRY("SendRequest( 0x%X, 0x%X )", groupByte, commandByte);
        CUsbFrame request;
        request.Build(groupByte, commandByte);
        if (CUsbTranceiveThrd* tranceiver = m_core.GetTranceiver()) {
            tranceiver->Tranceive(request, nullptr);
        }
        return 0;
    });
}

STDMETHODIMP CTest::SendLedRequest(unsigned char ledByte, unsigned char commandByte, LONG* retVal)
{
    return Return(retVal, [&] {
        LOG_ENTRY("SendLedMessage()");
        SendWithEcho(kLedGroup, kLedCommand, std::array{ledByte, commandByte}, true);
        return 0;
    });
}

STDMETHODIMP CTest::SendLongCommand(LONG* retVal)
{
    return Return(retVal, [&] {
        LOG_ENTRY("SendLongCommand()");
        SendToConverter(kLongCommand);
        return 0;
    });
}

STDMETHODIMP CTest::SendShortMessage(LONG* retVal)
{
    return Return(retVal, [&] {
        LOG_ENTRY("SendShortMessage()");
        SendToConverter(kShortMessage, true);
        return 0;
    });
}

STDMETHODIMP CTest::SendACyclDataRequest(unsigned char data, LONG* retVal)
{
    return Return(retVal, [&] {
        LOG_ENTRY("SendACyclDataRequest()");
        // Only the start of a command frame: its length byte says 6, and there is no checksum.
        SendToConverter(std::array<std::uint8_t, 3>{0x07, 0x06, data});
        return 0;
    });
}

STDMETHODIMP CTest::SendACyclDataRequestNoWait(unsigned char data, LONG* retVal)
{
    return SendACyclDataRequest(data, retVal);
}

STDMETHODIMP CTest::ColdReset(LONG* retVal)
{
    return Return(retVal, [&] {
        LOG_ENTRY("ColdReset()");
        return SendToConverter(converter::ColdStartRequest().GetBytes());
    });
}

// --- The USB device ---

STDMETHODIMP CTest::get_UsbIsOpened(LONG* value)
{
    return Return(value, [&] { return Link().GetDevice()->IsOpen(); });
}

STDMETHODIMP CTest::UsbDeviceReset(LONG* retVal)
{
    return Return(retVal, [&] { return Link().GetDevice()->DeviceReset(); });
}

STDMETHODIMP CTest::UsbDeviceResume(LONG* retVal)
{
    return Return(retVal, [&] { return Link().GetDevice()->Resume(); });
}

STDMETHODIMP CTest::UsbSetInterface(unsigned char interfaceNr, LONG* retVal)
{
    return Return(retVal, [&] { return Link().GetDevice()->SetAltIntfc(interfaceNr); });
}

STDMETHODIMP CTest::UsbDeviceReconnect(LONG* retVal)
{
    return Return(retVal, [&] {
        if (m_core.IsBusy()) {
            return false;
        }
        Link().Restart(true);
        return Link().Restart(false);
    });
}

STDMETHODIMP CTest::put_UsbDebugInfo(LONG value)
{
    return Call([&] {
        // The download replaces the endpoints, so no thread may be started on them meanwhile.
        if (!m_core.IsDownloadingFirmware()) {
            Link().EnableDebugThread(value != 0);
        }
    });
}

STDMETHODIMP CTest::FirmwareDownload(BSTR fileName, LONG* retVal)
{
    return Return(retVal, [&] { return m_core.FirmwareDownload(com::ToAnsi(fileName).c_str()); });
}

STDMETHODIMP CTest::ResetFx1(unsigned char /*stop*/, LONG* retVal)
{
    return Return(retVal, [] { return 0; });
}

// --- The soak test ---

STDMETHODIMP CTest::TestFunc()
{
    return Call([&] {
        if (m_core.IsBusy()) {
            return;
        }
        bool sound = true;
        for (int loop = 1; sound && m_core.GetRetryCount() == 0; ++loop) {
            sound = RunSoakPass(loop);
        }
    });
}

/// Reads the parameter block, writes it back and reads it again; true when nothing went wrong.
bool CTest::RunSoakPass(int loop)
{
    converter::ParamBlock before{};
    converter::ParamBlock after{};
    // Above all, a block that was not read whole must never be written.
    const bool transferred = m_core.ReadGPara(before) == DrvResult::SUCCES &&
                             m_core.WriteGPara(before) == DrvResult::SUCCES &&
                             m_core.ReadGPara(after) == DrvResult::SUCCES;
    const int errorBytes = transferred ? std::inner_product(before.begin(), before.end(), after.begin(), 0,
                                                            std::plus(), std::not_equal_to())
                                       : 0;
    BB_Trace("No of error bytes = %d\n", errorBytes);
    BB_Trace("No of retries     = %d\n", m_core.GetRetryCount());
    BB_Trace("No of loops       = %d\n", loop);
    BB_LOG_INFO("***************** No of loops = %d", loop);
    if (!transferred) {
        return false;
    }
    Sleep(kSoakPauseMs);
    return errorBytes == 0;
}
