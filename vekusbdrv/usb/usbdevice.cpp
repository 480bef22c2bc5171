/*
 * Holds the driver device object and searches the devices it counts for the adapter, which then
 * stays open for the endpoint users. FindDevice opens devices by index until OpenIfAdapter takes
 * one, and ReloadUsbDevice runs the same search on a fresh object. The port and endpoint
 * operations work on whatever device that object has, do nothing when there is no object, and
 * trace their results.
 */
#include "vekusbdrv/usb/usbdevice.h"

#include "Src/BB_Trace.h"

#include <new>

namespace {

constexpr usb::DeviceIds kAdapterIds{.vendor = 0x12F0, .product = 0x1004};

} // namespace

void CUsbDevice::CreateDriverDevice()
{
    const BB_Guard guard(*this);
    m_driverDevice.reset(new (std::nothrow) usb::Device(DriverInterfaceGuid));
    // The new object is built before reset destroys the old one. If the allocation gives null, the
    // old one goes all the same and FindDevice then returns false.
    if (m_driverDevice) {
        m_deviceCount = m_driverDevice->CountDevices();
    }
}

usb::Device* CUsbDevice::GetDriverDevice() const
{
    const BB_Guard guard(*this);
    return m_driverDevice.get();
}

bool CUsbDevice::FindDevice()
{
    if (!m_driverDevice) {
        BB_TRACE_AND_LOG(SEVERITY_SEVERE, LOGMASK_ERROR, "ERROR: Unable to start Cypress library");
        return false;
    }
    // Counted anew, since devices may have come or gone since the object was made. With 0 the loop
    // is skipped and the search fails.
    m_deviceCount = m_driverDevice->CountDevices();
    if (m_deviceCount == 0) {
        BB_TRACE_AND_LOG(SEVERITY_SEVERE, LOGMASK_ERROR, "ERROR: No Cypress device found");
    }
    for (int index = 0; index < m_deviceCount; ++index) {
        if (OpenIfAdapter(index)) {
            return true;
        }
    }
    // A later reset or firmware download must not reach somebody else's device.
    Close();
    return false;
}

bool CUsbDevice::OpenIfAdapter(int index)
{
    if (!m_driverDevice->Open(index)) {
        BB_TRACE_AND_LOG(SEVERITY_SEVERE, LOGMASK_ERROR, "ERROR: Unable to open Cypress device(%d)", index);
        return false;
    }
    const auto [vendor, product] = m_driverDevice->Ids();
    const char* name = m_driverDevice->FriendlyName().c_str();
    // The trace line is ended by the verdict.
    constexpr const char* kFound = "Usb hardware found ( VID=0x%X, PID=0x%X, Name='%s' )";
    BB_Trace(kFound, vendor, product, name);
    BB_LOG_INFO(kFound, vendor, product, name);

    // A single device is taken without comparing IDs. With two, 0x12F0/0x1004 is taken, while
    // 0x12F0/0x1005 is refused and the search moves to the next index.
    const bool taken = m_deviceCount == 1 || (vendor == kAdapterIds.vendor && product == kAdapterIds.product);
    BB_Trace(taken ? " - OK\n" : " - NO MATCH\n");
    return taken;
}

bool CUsbDevice::ReloadUsbDevice()
{
    BB_Trace("ReloadUsbDevice()\n");
    if (!m_driverDevice) {
        return false;
    }
    CreateDriverDevice();
    return FindDevice();
}

void CUsbDevice::Close()
{
    if (m_driverDevice) {
        m_driverDevice->Close();
    }
}

bool CUsbDevice::RunAndTrace(const char* name, bool (usb::Device::*operation)())
{
    if (!m_driverDevice) {
        return false;
    }
    // The state is traced after the operation, even a failed one, so the log shows what it left
    // behind.
    const bool done = (*m_driverDevice.*operation)();
    BB_Trace("%-15s = %d\n", name, done);
    TraceEndPointCount();
    TraceAltIntfc();
    return done;
}

bool CUsbDevice::SetAltIntfc(std::uint8_t setting)
{
    if (!m_driverDevice) {
        return false;
    }
    const bool done = m_driverDevice->SetAltSetting(setting);
    TraceAltIntfc();
    BB_Trace("SetAltIntfc(%d) = %d\n", setting, done);
    TraceEndPointCount();
    return done;
}

void CUsbDevice::ResetEndPoints()
{
    if (!m_driverDevice) {
        return;
    }
    int index = 0;
    // The index traced is a position in the endpoint list, not an endpoint number.
    for (usb::Endpoint* endpoint : m_driverDevice->Endpoints()) {
        BB_Trace("Abort EndPointNr(%d) = %d\n", index, endpoint->Abort());
        BB_Trace("Reset EndPointNr(%d) = %d\n", index, endpoint->Reset());
        ++index;
    }
}

// The callers have already checked that there is a driver device.
void CUsbDevice::TraceEndPointCount() const
{
    BB_Trace("EndPointCount   = %d\n", static_cast<int>(m_driverDevice->Endpoints().size()));
}

void CUsbDevice::TraceAltIntfc() const
{
    BB_Trace("AltIntfc        = %d\n", m_driverDevice->AltSetting());
}
