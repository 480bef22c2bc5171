#pragma once

#include "vekusbdrv/core/convertercommands.h"
#include "vekusbdrv/core/drvresult.h"
#include "vekusbdrv/usb/usblink.h"

/// The driver core: one connection to the adapter and everything that a client does over it. Each
/// automation object owns one, and uses it on its own thread.
///
/// The long operations (ReadGPara, WriteGPara, ReadInfo, FirmwareDownload) pump the thread's messages,
/// so the client can call in again while one runs. Another long operation, Connect and Disconnect then
/// do nothing and give NO_SUCCES or false; everything else works as usual.
class CVekMain {
public:
    enum class Mode { Normal = 0, RecordEveryFrame = 1 };

    /// Minimum, maximum and average of FlowAdc, then of FlowTau.
    using CalcBlock = std::array<float, 6>;

    /// Prepares the log's settings and starts the log. Throws a BB_Exception when the registry refuses.
    CVekMain();

    /// Lets the process-wide log close, unless a driver core is still alive.
    static void ReleaseLogIfUnused();

    // --- Connection ---

    /// A link that found no adapter stays, and fails every Connect, until Disconnect.
    DrvResult Connect(Mode mode);
    DrvResult Disconnect();

    std::uint8_t GetCommInfo() const;
    std::uint8_t GetModulInfo() const;
    std::uint8_t GetDeviceInfo() const;
    DrvResult ClearInfo();

    /// Each is null while there is no such object.
    CUsbLink* GetUsbLink() const { return m_link.get(); }
    CUsbTranceiveThrd* GetTranceiver() const { return m_link ? m_link->GetTranceiveThrd() : nullptr; }
    CSampleBuffer* GetSampleBuffer() const;

    bool IsBusy() const { return m_activity != Activity::Idle; }
    bool IsDownloadingFirmware() const { return m_activity == Activity::DownloadingFirmware; }
    /// In percent, of the long operation that runs or ran last.
    float GetProgress() const { return m_progress; }

    // --- Converter commands. Each operation stops at its first failed command. ---

    DrvResult ReadGPara(std::span<std::uint8_t> block);
    /// After a failure, the chunks before the failed one are in the converter.
    DrvResult WriteGPara(ByteSpan block);
    DrvResult ReadInfo(std::span<std::uint8_t> block);
    DrvResult ReadTotals(double* negative, double* positive);
    DrvResult WriteTotals(double negative, double positive);
    DrvResult DeviceColdStart();
    DrvResult DeviceStartup();

    /// Failed tries since construction.
    int GetRetryCount() const { return m_retryCount; }

    // --- Recording ---

    DrvResult StartRecord();
    DrvResult StopRecord();
    /// Takes the oldest unread sample. Without a measurement, the outputs stay as they are.
    DrvResult ReadMData(float& flowAdc, float& flowTau, double& timeStamp, std::uint8_t& status);
    /// `result` is written on success only.
    DrvResult CalcRecordInfo(int start, int count, CalcBlock& result);

    void SetRecordMode(int mode);
    int GetRecordMode() const { return AskBuffer(&CSampleBuffer::GetMode); }
    void SetRecordSize(int samples);
    int GetRecordSize() const { return AskBuffer(&CSampleBuffer::GetSize); }
    int GetRecordCount() const { return AskBuffer(&CSampleBuffer::GetTotalCount); }
    /// The write index of a linear buffer, the unread count of a cyclic one.
    int GetRecordIndex() const;

    /// Copies a slot; the flow getters give that copy until the next call.
    void SetFlowIndex(int index);
    int GetFlowIndex() const { return m_flowIndex; }
    float GetFlowAdc() const { return m_currentSample.flowAdc; }
    float GetFlowTau() const { return m_currentSample.flowTau; }
    double GetFlowTime() const { return m_currentSample.timeStamp; }
    std::uint8_t GetFlowStat() const { return m_currentSample.flowStat; }

    // --- Firmware ---

    /// True when the whole file was written and the restarted adapter answers. Takes over six seconds.
    bool FirmwareDownload(const char* path);

private:
    enum class Activity { Idle, TransferringBlock, DownloadingFirmware };
    class ActivityScope;

    /// Counts its owner among the living driver cores.
    struct LogUser {
        LogUser();
        LogUser(const LogUser&) = delete;
        LogUser& operator=(const LogUser&) = delete;
        ~LogUser();
    };

    static void InitLogSettings();

    DrvResult StartAdapter();
    DrvResult ReadAdapterInfo();
    int GetAdapterCount() const;
    bool IsConverterConnected() const { return (GetCommInfo() & COMM_LOST) == 0; }
    bool WaitForConverterFrame(DWORD milliseconds);
    void SetProgress(DWORD sleepMs, float percent);
    static void PumpMessages();

    bool HandleVekCommand(const CVekFrame& request, CVekFrame* response = nullptr);
    template <class Steps>
    DrvResult TransferBlock(ByteSpan block, std::size_t neededSize, Steps steps);
    void ReportStep(std::size_t step, std::size_t lastStep);
    bool ReadChunk(const converter::Chunk& chunk, std::span<std::uint8_t> block);
    bool ReadModule(std::uint8_t module, std::span<std::uint8_t> block);
    DrvResult CheckDisplay() const;

    DrvResult CheckRecording() const;
    int AskBuffer(int (CSampleBuffer::*getter)() const) const;

    LogUser m_logUser;
    std::unique_ptr<CUsbLink> m_link;
    Activity m_activity = Activity::Idle;
    float m_progress = 0.0F;
    int m_retryCount = 0;
    int m_flowIndex = 0;
    CSample m_currentSample;
};
