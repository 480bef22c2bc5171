#pragma once

#include "platform/com/object.h"
#include "vekusbdrv/core/vekmain.h"

#include <VekUsbDrv.h>

/// The object through which hosts use the driver. It converts between COM's types and the driver
/// core's; the outcome of a method travels in its last parameter, and only a null output gives a
/// failing HRESULT.
class CVekDrv final : public com::DualObject<IVekDrv> {
public:
    CVekDrv();
    ~CVekDrv() override;

    STDMETHODIMP DrvConnect(LONG busType, LONG comPort, LONG* result) override;
    STDMETHODIMP DrvDisconnect(LONG* result) override;
    STDMETHODIMP ReadGPara(VARIANT* paramBlk, LONG* result) override;
    STDMETHODIMP WriteGPara(VARIANT paramBlk, LONG* result) override;
    STDMETHODIMP ReadInfo(VARIANT* infoBlk, LONG* result) override;
    STDMETHODIMP DeviceReset(LONG* result) override;
    STDMETHODIMP DeviceStartup(LONG* result) override;
    STDMETHODIMP StartRecord(LONG* result) override;
    STDMETHODIMP StopRecord(LONG* result) override;
    STDMETHODIMP CalcRecordInfo(LONG startIndex, LONG count, VARIANT* calcBlk, LONG* result) override;
    STDMETHODIMP ClearInfo(LONG* result) override;
    STDMETHODIMP get_DeviceInfo(unsigned char* value) override;
    STDMETHODIMP get_CommInfo(unsigned char* value) override;
    STDMETHODIMP get_RecordMode(LONG* value) override;
    STDMETHODIMP put_RecordMode(LONG value) override;
    STDMETHODIMP get_RecordSize(LONG* value) override;
    STDMETHODIMP put_RecordSize(LONG value) override;
    STDMETHODIMP get_RecordCount(LONG* value) override;
    STDMETHODIMP get_FlowIndex(LONG* value) override;
    STDMETHODIMP put_FlowIndex(LONG value) override;
    STDMETHODIMP get_FlowTau(float* value) override;
    STDMETHODIMP get_FlowAdc(float* value) override;
    STDMETHODIMP FirmwareDownload(BSTR fileName, LONG* retVal) override;
    STDMETHODIMP get_ModulInfo(unsigned char* value) override;
    STDMETHODIMP get_FlowTime(double* value) override;
    STDMETHODIMP get_Progress(unsigned char* value) override;
    STDMETHODIMP get_AdapterCount(LONG* value) override;
    STDMETHODIMP get_RecordIndex(LONG* value) override;
    STDMETHODIMP ReadMData(float* flowAdc, float* flowTau, double* timeStamp, unsigned char* status,
                           LONG* retVal) override;
    STDMETHODIMP get_FlowStat(unsigned char* value) override;
    STDMETHODIMP ReadTotals(double* negativeCounter, double* positiveCounter, LONG* result) override;
    STDMETHODIMP WriteTotals(double negativeCounter, double positiveCounter, LONG* result) override;

private:
    /// The frame of most methods: an entry line, the operation, and the mapped and logged result.
    template <class Operation>
    HRESULT RunMethod(const char* name, LONG* result, Operation operation);

    /// Optional only so that the destructor can end it before its last log line.
    std::optional<CVekMain> m_core{std::in_place};
};
