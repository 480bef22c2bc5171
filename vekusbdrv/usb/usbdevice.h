#pragma once

#include "Src/BB_ThreadSafe.h"
#include "platform/usb/device.h"

/// The device-interface class of the Cypress generic USB driver.
inline constexpr GUID DriverInterfaceGuid{
    0xAE18AA60, 0x7F6A, 0x11D4, {0x97, 0xDD, 0x00, 0x01, 0x02, 0x29, 0xB9, 0x59}};

/// Finds and opens the adapter among the devices of the driver. Used on the client's thread only.
class CUsbDevice : public BB_ThreadSafe {
public:
    /// Counts the devices and opens none.
    CUsbDevice() { CreateDriverDevice(); }

    /// As of the last search.
    std::uint8_t GetDeviceCount() const { return m_deviceCount; }

    /// A single device is taken whatever its IDs, since an adapter without firmware has the
    /// controller's. When none is taken, none stays open.
    bool FindDevice();

    /// Searches again with a new driver device. Every endpoint handed out before is gone, so no
    /// thread may be using one.
    bool ReloadUsbDevice();

    /// Null when it could not be created.
    usb::Device* GetDriverDevice() const;
    bool IsOpen() const { return m_driverDevice && m_driverDevice->IsOpen(); }
    void Close();

    bool DeviceReset() { return RunAndTrace("DeviceReset()", &usb::Device::ResetPort); }
    bool Resume() { return RunAndTrace("Resume()", &usb::Device::Resume); }
    bool Reconnect() { return RunAndTrace("Reconnect()", &usb::Device::CyclePort); }
    bool SetAltIntfc(std::uint8_t setting);
    void ResetEndPoints();

private:
    void CreateDriverDevice();
    bool OpenIfAdapter(int index);
    bool RunAndTrace(const char* name, bool (usb::Device::*operation)());
    void TraceEndPointCount() const;
    void TraceAltIntfc() const;

    std::unique_ptr<usb::Device> m_driverDevice;
    std::uint8_t m_deviceCount = 0;
};
