#pragma once

#include "vekusbdrv/frames/usbframe.h"
#include "vekusbdrv/usb/usbdevice.h"

#include <array>
#include <atomic>

enum class TransferResult { Done = 0, Failed = 1, NoEndpoint = 2 };
enum class WaitResult { FrameCame = 0, TimedOut = 1, Failed = 2 };

/// The base of every user of the adapter's pipes. Its mutex is held across each transfer, so a send
/// waits until the same user's running read has ended.
class CUsbEndpointShell : public BB_ThreadSafe {
public:
    static constexpr int kNoEndpoint = -1;

    /// The numbers of the bulk endpoints that this user takes from its device.
    CUsbEndpointShell(int outNumber, int inNumber);

    /// Drops the endpoints held so far and takes those of the device; null leaves none. No transfer
    /// may be running.
    void SetDevice(CUsbDevice* device);

    void SetFrameWait(DWORD milliseconds) { m_frameWaitMs = milliseconds; }

protected:
    /// The pause that keeps a polling thread from spinning on a pipe that fails at once.
    static constexpr DWORD kRetryPauseMs = 5;

    CUsbDevice* GetDevice() const { return m_device; }

    /// Chooses the request that the following control transfers make.
    bool SetupControl(const usb::ControlSetup& setup);
    TransferResult WriteEp0(ByteSpan data, std::size_t& moved);
    TransferResult ReadEp0(std::span<std::uint8_t> data, std::size_t& moved);

    TransferResult SendFrame(const CUsbFrame& frame);
    /// Reads one packet into the receive frame, which keeps its bytes when none comes.
    TransferResult ReceiveFrame();
    CUsbFrame& GetReceiveFrame() { return m_receiveFrame; }

    /// Counts of the frames sent: until now, for the sender; until the receive frame was read, for the
    /// reader.
    unsigned GetSendCount() const { return m_sendCount; }
    unsigned GetSendCountAtReceive() const { return m_sendCountAtReceive; }

    /// Hands the receive frame to whoever waits for its function. Each function has a frame and an
    /// event of its own; the caller sees to it that neither is used again before ClearSignals.
    void SignalFrame();
    void ClearSignals();
    WaitResult WaitForFrame(FrameFcn fcn, CUsbFrame* out);

private:
    struct FrameSlot {
        CUsbFrame frame;
        win32::Handle event = win32::CreateAutoResetEvent();
    };

    std::span<usb::Endpoint* const> DeviceEndpoints() const;
    void AssignEndpoints();
    template <class Transfer>
    TransferResult RunOnEp0(const char* verb, std::size_t& moved, Transfer transfer);

    const int m_outNumber;
    const int m_inNumber;
    CUsbDevice* m_device = nullptr;
    usb::Endpoint* m_controlEndpoint = nullptr;
    usb::Endpoint* m_outEndpoint = nullptr;
    usb::Endpoint* m_inEndpoint = nullptr;
    usb::ControlSetup m_setup;

    CUsbFrame m_receiveFrame;
    std::atomic<double> m_receiveTime = 0.0; ///< Of the receive frame, for the sender's trace.
    unsigned m_sendCount = 0;
    unsigned m_sendCountAtReceive = 0;

    std::array<FrameSlot, IND + 1> m_slots;
    DWORD m_frameWaitMs = 5000;
};
