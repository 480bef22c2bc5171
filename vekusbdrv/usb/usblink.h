#pragma once

#include "vekusbdrv/usb/usbcontrol.h"
#include "vekusbdrv/usb/usbdebugthrd.h"
#include "vekusbdrv/usb/usbtranceivethrd.h"

/// The USB side of one driver core: the device and the three users of its pipes. Used on the client's
/// thread only. Nothing reacts to plugging: only a restart or a new link opens an adapter again.
class CUsbLink {
public:
    CUsbLink() = default;
    CUsbLink(const CUsbLink&) = delete;
    CUsbLink& operator=(const CUsbLink&) = delete;
    ~CUsbLink() { Close(); }

    /// Called once. After a failure the link has its device but no pipe users, and stays so.
    bool Open();
    void Close();

    /// With true, stops the threads. With false, after that, searches for the adapter again and starts
    /// them; if that fails, transactions fail at once and the status shows the connection lost.
    /// The objects stay the same.
    bool Restart(bool stop);

    void EnableDebugThread(bool on);

    CUsbDevice* GetDevice() const { return m_device.get(); }
    CUsbTranceiveThrd* GetTranceiveThrd() const { return m_tranceiveThrd.get(); }
    CUsbDebugThrd* GetDebugThrd() const { return m_debugThrd.get(); }
    CUsbControl* GetControl() const { return m_control.get(); }

private:
    bool StartThreads();
    void StopThreads();
    bool HasPipeUsers() const { return m_control != nullptr; }
    void ShareDevice();
    bool RunThreads();
    void HaltThreads();
    bool Reload();

    std::unique_ptr<CUsbDevice> m_device;
    std::unique_ptr<CUsbTranceiveThrd> m_tranceiveThrd;
    std::unique_ptr<CUsbDebugThrd> m_debugThrd;
    std::unique_ptr<CUsbControl> m_control;
    bool m_debugSwitch = false;
};
