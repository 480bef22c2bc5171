#include "vekusbdrv/com/vekdrv.h"

#include "Src/BB_Trace.h"
#include "platform/com/text.h"
#include "vekusbdrv/com/arrays.h"

#define LOG_ENTRY(...) BB_LOG(SEVERITY_DEFAULT, LOGMASK_METHOD_TRACE, "### " __VA_ARGS__)

using enum DrvResult;

namespace {

/// What the log has always shown; it is not the version of the file.
constexpr const char* kLoggedVersion = "1.0.2.3";

struct MappedResult {
    LONG value;
    const char* text;
};

/// For hosts, success is 1 and plain failure 0.
MappedResult MapResult(DrvResult code)
{
    switch (code) {
    case SUCCES: return {0x01, "SUCCES"};
    case NO_SUCCES:
    case NO_ADAPTER: return {0x00, "NO_SUCCES"};
    case TIMEOUT: return {0x81, "TIMEOUT"};
    case NO_CONNECTION: return {0x92, "NO_CONNECTION"};
    case NO_DISPLAY: return {0xA3, "NO_DISPLAY"};
    case NO_FIRMARE: return {0xA4, "NO_FIRMARE"};
    case INVALID_PARAM: return {0x91, "INVALID_PARAM"};
    }
    return {0x00, "UNKNOWN"};
}

LONG MapAndLogResult(const char* method, DrvResult code)
{
    const MappedResult mapped = MapResult(code);
    BB_TRACE_AND_LOG(SEVERITY_DEFAULT, LOGMASK_INFO, "CVekDrv::%s returned : 0x%.2lX (%s)", method,
                     mapped.value, mapped.text);
    return mapped.value;
}

/// The outcome of a block read: the array is made only when the read has succeeded.
template <class Block, class Elements>
DrvResult HandOver(DrvResult read, const Block& block, bool (*makeArray)(Elements, VARIANT&), VARIANT& out)
{
    if (read != SUCCES) {
        return read;
    }
    return makeArray(block, out) ? SUCCES : NO_ADAPTER;
}

} // namespace

CVekDrv::CVekDrv() : DualObject(CLSID_CVekDrv, com::NameLookup::MembersAndAccessors)
{
    BB_LOG_INFO("---- VekUsbDrv.dll, Version : %s ----", kLoggedVersion);
}

CVekDrv::~CVekDrv()
{
    m_core.reset();
    BB_LOG_INFO("---- Ending VekUsbDll ----");
    CVekMain::ReleaseLogIfUnused();
}

template <class Operation>
HRESULT CVekDrv::RunMethod(const char* name, LONG* result, Operation operation)
{
    return Return(result, [&] {
        LOG_ENTRY("%s()", name);
        return MapAndLogResult(name, operation());
    });
}

// --- Connection ---

STDMETHODIMP CVekDrv::DrvConnect(LONG /*busType*/, LONG /*comPort*/, LONG* result)
{
    return RunMethod("DrvConnect", result, [&] { return m_core->Connect(CVekMain::Mode::Normal); });
}

STDMETHODIMP CVekDrv::DrvDisconnect(LONG* result)
{
    return RunMethod("DrvDisconnect", result, [&] { return m_core->Disconnect(); });
}

STDMETHODIMP CVekDrv::ClearInfo(LONG* result)
{
    return RunMethod("ClearInfo", result, [&] { return m_core->ClearInfo(); });
}

STDMETHODIMP CVekDrv::FirmwareDownload(BSTR fileName, LONG* retVal)
{
    return RunMethod("FirmwareDownload", retVal, [&] {
        return m_core->FirmwareDownload(com::ToAnsi(fileName).c_str()) ? SUCCES : NO_SUCCES;
    });
}

STDMETHODIMP CVekDrv::get_AdapterCount(LONG* value)
{
    return Return(value, [] { return CUsbDevice().GetDeviceCount(); });
}

STDMETHODIMP CVekDrv::get_CommInfo(unsigned char* value)
{
    return Return(value, [&] { return m_core->GetCommInfo(); });
}

STDMETHODIMP CVekDrv::get_ModulInfo(unsigned char* value)
{
    return Return(value, [&] { return m_core->GetModulInfo(); });
}

STDMETHODIMP CVekDrv::get_DeviceInfo(unsigned char* value)
{
    return Return(value, [&] { return m_core->GetDeviceInfo(); });
}

STDMETHODIMP CVekDrv::get_Progress(unsigned char* value)
{
    return Return(value, [&] { return static_cast<unsigned char>(m_core->GetProgress()); });
}

// --- Converter commands ---

STDMETHODIMP CVekDrv::ReadGPara(VARIANT* paramBlk, LONG* result)
{
    return RunMethod("ReadGPara", result, [&] {
        VARIANT& out = com::Required(paramBlk);
        converter::ParamBlock block{};
        return HandOver(m_core->ReadGPara(block), block, MakeByteArray, out);
    });
}

STDMETHODIMP CVekDrv::WriteGPara(VARIANT paramBlk, LONG* result)
{
    return RunMethod("WriteGPara", result, [&] {
        if (m_core->IsBusy()) {
            return NO_SUCCES;
        }
        // A copy, because the messages pumped between chunks may change or free the caller's array.
        converter::ParamBlock block{};
        const DrvResult copied = CopyParamBlock(paramBlk, block);
        return copied == SUCCES ? m_core->WriteGPara(block) : copied;
    });
}

STDMETHODIMP CVekDrv::ReadInfo(VARIANT* infoBlk, LONG* result)
{
    return RunMethod("ReadInfo", result, [&] {
        VARIANT& out = com::Required(infoBlk);
        std::array<std::uint8_t, converter::kInfoBlockSize> block{};
        return HandOver(m_core->ReadInfo(block), block, MakeByteArray, out);
    });
}

STDMETHODIMP CVekDrv::ReadTotals(double* negativeCounter, double* positiveCounter, LONG* result)
{
    return RunMethod("ReadTotals", result,
                     [&] { return m_core->ReadTotals(negativeCounter, positiveCounter); });
}

STDMETHODIMP CVekDrv::WriteTotals(double negativeCounter, double positiveCounter, LONG* result)
{
    return RunMethod("WriteTotals", result,
                     [&] { return m_core->WriteTotals(negativeCounter, positiveCounter); });
}

STDMETHODIMP CVekDrv::DeviceReset(LONG* result)
{
    return RunMethod("DeviceReset", result, [&] { return m_core->DeviceColdStart(); });
}

STDMETHODIMP CVekDrv::DeviceStartup(LONG* result)
{
    return RunMethod("DeviceStartup", result, [&] { return m_core->DeviceStartup(); });
}

// --- Recording ---

STDMETHODIMP CVekDrv::StartRecord(LONG* result)
{
    return RunMethod("StartRecord", result, [&] { return m_core->StartRecord(); });
}

STDMETHODIMP CVekDrv::StopRecord(LONG* result)
{
    return RunMethod("StopRecord", result, [&] { return m_core->StopRecord(); });
}

STDMETHODIMP CVekDrv::CalcRecordInfo(LONG startIndex, LONG count, VARIANT* calcBlk, LONG* result)
{
    return Return(result, [&] {
        LOG_ENTRY("CalcRecordInfo( StartIndex = %ld, Count = %ld )", startIndex, count);
        VARIANT& out = com::Required(calcBlk);
        CVekMain::CalcBlock block{};
        const DrvResult calculated = m_core->CalcRecordInfo(startIndex, count, block);
        return MapAndLogResult("CalcRecordInfo", HandOver(calculated, block, MakeFloatArray, out));
    });
}

/// Called once per sample, so it logs nothing.
STDMETHODIMP CVekDrv::ReadMData(float* flowAdc, float* flowTau, double* timeStamp, unsigned char* status,
                                LONG* retVal)
{
    using com::Required;
    return Return(retVal, [&] {
        return MapResult(m_core->ReadMData(Required(flowAdc), Required(flowTau), Required(timeStamp),
                                           Required(status)))
            .value;
    });
}

STDMETHODIMP CVekDrv::get_RecordMode(LONG* value)
{
    return Return(value, [&] { return m_core->GetRecordMode(); });
}

STDMETHODIMP CVekDrv::put_RecordMode(LONG value)
{
    return Call([&] {
        LOG_ENTRY("put_RecordMode( %s )", value == LINEAR ? "LINEAR" : "CYCLIC");
        m_core->SetRecordMode(value);
    });
}

STDMETHODIMP CVekDrv::get_RecordSize(LONG* value)
{
    return Return(value, [&] { return m_core->GetRecordSize(); });
}

STDMETHODIMP CVekDrv::put_RecordSize(LONG value)
{
    return Call([&] {
        LOG_ENTRY("put_RecordSize(%ld)", value);
        m_core->SetRecordSize(value);
    });
}

STDMETHODIMP CVekDrv::get_RecordCount(LONG* value)
{
    return Return(value, [&] { return m_core->GetRecordCount(); });
}

STDMETHODIMP CVekDrv::get_RecordIndex(LONG* value)
{
    return Return(value, [&] { return m_core->GetRecordIndex(); });
}

STDMETHODIMP CVekDrv::get_FlowIndex(LONG* value)
{
    return Return(value, [&] { return m_core->GetFlowIndex(); });
}

STDMETHODIMP CVekDrv::put_FlowIndex(LONG value)
{
    return Call([&] { m_core->SetFlowIndex(value); });
}

STDMETHODIMP CVekDrv::get_FlowAdc(float* value)
{
    return Return(value, [&] { return m_core->GetFlowAdc(); });
}

STDMETHODIMP CVekDrv::get_FlowTau(float* value)
{
    return Return(value, [&] { return m_core->GetFlowTau(); });
}

STDMETHODIMP CVekDrv::get_FlowTime(double* value)
{
    return Return(value, [&] { return m_core->GetFlowTime(); });
}

STDMETHODIMP CVekDrv::get_FlowStat(unsigned char* value)
{
    return Return(value, [&] { return m_core->GetFlowStat(); });
}
