#pragma once

#include "platform/com/object.h"
#include "vekusbdrv/core/vekmain.h"

#include <VekUsbDrv.h>

/// The diagnostics object. It connects a driver core of its own as it is created, and records every
/// frame that arrives. Without an adapter it is created all the same, but never exchanges a frame.
class CTest final : public com::DualObject<ITest> {
public:
    CTest();

    STDMETHODIMP put_UsbDebugInfo(LONG value) override;
    STDMETHODIMP GetFrameString(LONG bufferIndex, BSTR* frameData, double* timeStamp, LONG* retVal) override;
    STDMETHODIMP get_ReceivedFrames(LONG* value) override;
    STDMETHODIMP get_DebugLoops(LONG* value) override;
    STDMETHODIMP FirmwareDownload(BSTR fileName, LONG* retVal) override;
    STDMETHODIMP get_RecordCount(LONG* value) override;
    STDMETHODIMP get_RecordSize(LONG* value) override;
    STDMETHODIMP get_AcqLoops(LONG* value) override;
    STDMETHODIMP EnableConverterData(LONG* retVal) override;
    STDMETHODIMP DisableConverterData(LONG* retVal) override;
    STDMETHODIMP get_RecordReadIndex(LONG* value) override;
    STDMETHODIMP get_BadFrames(LONG* value) override;
    STDMETHODIMP SendLongCommand(LONG* retVal) override;
    STDMETHODIMP SendShortMessage(LONG* retVal) override;
    STDMETHODIMP GetValues(LONG bufferIndex, double* timeStamp, float* adcValue, float* filteredValue,
                           LONG* retVal) override;
    STDMETHODIMP UsbDeviceReset(LONG* retVal) override;
    STDMETHODIMP UsbDeviceReconnect(LONG* retVal) override;
    STDMETHODIMP HangNow(LONG* retVal) override;
    STDMETHODIMP get_UsbIsOpened(LONG* value) override;
    STDMETHODIMP UsbSetInterface(unsigned char interfaceNr, LONG* retVal) override;
    STDMETHODIMP SendRequest(unsigned char groupByte, unsigned char commandByte, LONG* retVal) override;
    STDMETHODIMP GetFrameStatus(LONG bufferIndex, BSTR* frameStatus, LONG* retVal) override;
    STDMETHODIMP ClearAndResetBuffer(LONG* retVal) override;
    STDMETHODIMP GetAdapterFwVersion(BSTR* adapterFwVersion, LONG* retVal) override;
    STDMETHODIMP GetAdapterHwVersion(BSTR* adapterHwVersion, LONG* retVal) override;
    STDMETHODIMP UsbDeviceResume(LONG* retVal) override;
    STDMETHODIMP TestFunc() override;
    STDMETHODIMP ResetFx1(unsigned char stop, LONG* retVal) override;
    STDMETHODIMP ReadHexSwitch(unsigned char* hexSwitch, LONG* retVal) override;
    STDMETHODIMP SendLedRequest(unsigned char ledByte, unsigned char commandByte, LONG* retVal) override;
    STDMETHODIMP SendACyclDataRequest(unsigned char data, LONG* retVal) override;
    STDMETHODIMP SendACyclDataRequestNoWait(unsigned char data, LONG* retVal) override;
    STDMETHODIMP ColdReset(LONG* retVal) override;

private:
    /// Leaves the value as it is when the object to ask does not exist.
    template <class Object, class Getter>
    HRESULT GetCounter(const Object* object, Getter getter, LONG* value);

    /// Gives the transaction's status, or 0 without a receive thread.
    template <class Command, class... Outputs>
    LONG RunCommand(Command command, Outputs&... outputs);

    HRESULT GetVersion(TranceiveStatus (CUsbTranceiveThrd::*read)(CFirmwareVersion&), BSTR* text,
                       LONG* retVal);
    bool SendWithEcho(std::uint8_t group, std::uint8_t command, ByteSpan payload, bool awaitResponse);
    bool SendToConverter(ByteSpan frame, bool awaitResponse = false);
    std::optional<CSample> StoredSample(LONG index) const;
    static std::string FormatFrameHex(const CSample& sample);
    bool RunSoakPass(int loop);

    /// The core has its link from construction on, and is never disconnected.
    CUsbLink& Link() const { return *m_core.GetUsbLink(); }

    CVekMain m_core;
};
