#pragma once

#include "Src/BB_Thread.h"
#include "platform/win32/slim_lock.h"
#include "vekusbdrv/recording/recordanalysis.h"
#include "vekusbdrv/status/comminfo.h"
#include "vekusbdrv/status/moduleinfo.h"
#include "vekusbdrv/usb/recentrequests.h"
#include "vekusbdrv/usb/usbendpointshell.h"

/// How a transaction ended. The numbers reach the log and the clients of ITest.
enum class TranceiveStatus {
    SendFailed = 1,
    TimedOut = 2,
    Failed = 3,
    ExceptionWhileSending = 4,
    ExceptionWhileWaiting = 5,
    Success = 7,
};

/// The hardware version has the same form.
struct CFirmwareVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint8_t revision = 0;

    /// Such as "1.0.7".
    std::string ToText() const;
};

/// The receive thread, which polls the adapter and feeds the status and the sample buffer, and the
/// transactions, which run on the caller's thread, one at a time.
class CUsbTranceiveThrd final : public CUsbEndpointShell, public BB_Thread {
public:
    /// What a hex switch reads as when the adapter does not answer.
    static constexpr std::uint8_t kUnknownHexSwitch = 255;

    CUsbTranceiveThrd(int outNumber, int inNumber, std::string name, int priority);
    ~CUsbTranceiveThrd() override { Stop(kNoTimeLimit); }

    // --- Transactions. Neither repeats anything. ---

    /// Sends a built frame and waits for its response.
    TranceiveStatus Tranceive(const CUsbFrame& request, CUsbFrame* response);
    /// Waits for the echo and then, if there is a place for one, for the response.
    TranceiveStatus TranceiveWithEcho(const CUsbFrame& request, CUsbFrame* response);

    // --- The adapter's own commands. Outputs are written on success only, unless noted. ---

    TranceiveStatus PingAdapter();
    TranceiveStatus ResetAdapter();
    TranceiveStatus ReadAdapterFwVersion(CFirmwareVersion& version);
    TranceiveStatus ReadAdapterHwVersion(CFirmwareVersion& version);
    /// A failure gives kUnknownHexSwitch.
    TranceiveStatus ReadAdapterHexSwitch(std::uint8_t& number);
    TranceiveStatus EnableConverterData();
    TranceiveStatus DisableConverterData();
    TranceiveStatus HangupAdapter();

    // --- What the converter reports ---

    /// The next good converter frame after this call sets the event.
    void ResetConverterFrameEvent();
    /// Resets it first, so that no earlier frame ends a wait.
    HANDLE GetConverterFrameEvent();

    std::uint8_t GetCommInfo() const { return m_commInfo.GetInfo(); }
    std::uint8_t GetDeviceInfo() const { return m_moduleInfo.GetStatus(); }
    std::uint8_t GetModulInfo() const { return m_moduleInfo.GetInfo(); }
    CModuleInfo::ModuleData GetModuleData(std::uint8_t module) const
    {
        return m_moduleInfo.GetModuleData(module);
    }
    void ResetInfo();
    /// What a failed read does to the status.
    void ReportConnectionLost();

    CSampleBuffer& GetSampleBuffer() { return m_sampleBuffer; }
    const CRecordAnalysis& GetRecordAnalysis() const { return m_recordAnalysis; }

    int GetReceivedFrames() const { return m_receivedFrames; }
    int GetBadFrames() const { return m_badFrames; }
    int GetAcqLoops() const { return m_acqLoops; }

private:
    struct AwaitedFrame {
        FrameFcn fcn;
        int group;
        std::uint8_t command;
        bool responseFollows;
        unsigned sendCountBefore;
        bool lastEchoWasStale = false; ///< It repeated an earlier request.
    };

    struct Command {
        std::uint8_t group;
        std::uint8_t command;
        const char* title;
    };

    void Execute(int argument) override;
    void HandlePacket();
    void HandleConverterFrame();
    void SignalIfExpected();
    bool IsExpectedFrame();

    TranceiveStatus Transact(const CUsbFrame& request, FrameFcn firstReply, CUsbFrame* response);
    TranceiveStatus AwaitReplies(FrameFcn firstReply, CUsbFrame* response);
    void Arm(const CUsbFrame& request, FrameFcn firstReply, bool responseFollows);
    void Disarm();

    TranceiveStatus AdapterCommand(const Command& command, CUsbFrame* response = nullptr);
    TranceiveStatus ReadVersion(const Command& command, CFirmwareVersion& version);

    CVekFrame m_converterFrame; ///< Carried by the receive frame.
    CCommInfo m_commInfo;
    CModuleInfo m_moduleInfo;
    CSampleBuffer m_sampleBuffer;
    CRecordAnalysis m_recordAnalysis{m_sampleBuffer};
    win32::Handle m_converterFrameEvent = win32::CreateAutoResetEvent();
    std::atomic<bool> m_converterFrameWanted = false;

    std::atomic<int> m_receivedFrames = 0;
    std::atomic<int> m_badFrames = 0;
    std::atomic<int> m_acqLoops = 0;

    win32::SlimLock m_awaitedLock; ///< Guards the two below.
    std::optional<AwaitedFrame> m_awaited;
    CRecentRequests m_recentRequests;
};
