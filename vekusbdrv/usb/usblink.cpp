/*
 * Builds the three pipe users on one device, runs the two threads among them and takes everything
 * down again. The device is replaced only while the threads are halted, since they hold pointers
 * to its endpoints, and ShareDevice must follow before they run again. m_control is created last
 * and tells whether the pipe users exist.
 */
#include "vekusbdrv/usb/usblink.h"

#include "Src/BB_Exception.h"

namespace {

constexpr int kFrameOutEndpoint = 2;
constexpr int kFrameInEndpoint = 6;
constexpr int kDebugInEndpoint = 8;

/// The exception has logged itself.
bool TryToStart(BB_Thread& thread)
{
    try {
        thread.Start(0);
        return true;
    } catch (const BB_Exception&) {
        return false;
    }
}

} // namespace

bool CUsbLink::Open()
{
    m_device = std::make_unique<CUsbDevice>();
    if (m_device->FindDevice() && StartThreads()) {
        return true;
    }
    StopThreads();
    return false;
}

void CUsbLink::Close()
{
    // The pipe users go before the device whose endpoints they point to.
    StopThreads();
    m_device.reset();
}

bool CUsbLink::StartThreads()
{
    m_tranceiveThrd = std::make_unique<CUsbTranceiveThrd>(kFrameOutEndpoint, kFrameInEndpoint,
                                                          "USB Tranceiver Thread", THREAD_PRIORITY_HIGHEST);
    m_debugThrd = std::make_unique<CUsbDebugThrd>(CUsbEndpointShell::kNoEndpoint, kDebugInEndpoint,
                                                  "USB Debug Info Thread", THREAD_PRIORITY_NORMAL);
    m_control = std::make_unique<CUsbControl>();
    ShareDevice();
    return RunThreads();
}

/// Each thread object stops its thread as it goes.
void CUsbLink::StopThreads()
{
    m_tranceiveThrd.reset();
    m_debugThrd.reset();
    m_control.reset();
}

bool CUsbLink::Restart(bool stop)
{
    if (!HasPipeUsers()) {
        // The device is searched for all the same, but there is nothing to start on it.
        if (!stop) {
            m_device->ReloadUsbDevice();
        }
        return false;
    }
    HaltThreads();
    return stop || Reload();
}

bool CUsbLink::Reload()
{
    const bool found = m_device->ReloadUsbDevice();
    // Done even when no adapter was found, because the old endpoints went with the old driver
    // device.
    ShareDevice();
    if (found && RunThreads()) {
        return true;
    }
    // Matters when the first thread started and the second did not. Afterwards no thread is left
    // to report the loss, so it is reported here.
    HaltThreads();
    m_tranceiveThrd->SetDevice(nullptr);
    m_tranceiveThrd->ReportConnectionLost();
    return false;
}

void CUsbLink::EnableDebugThread(bool on)
{
    if (!HasPipeUsers()) {
        return;
    }
    // Remembered for later restarts, even if the start below fails.
    m_debugSwitch = on;
    if (on) {
        TryToStart(*m_debugThrd);
    } else {
        m_debugThrd->Stop(BB_Thread::kNoTimeLimit);
    }
}

void CUsbLink::ShareDevice()
{
    m_tranceiveThrd->SetDevice(m_device.get());
    m_debugThrd->SetDevice(m_device.get());
    m_control->SetDevice(m_device.get());
}

bool CUsbLink::RunThreads()
{
    // With the switch off, the first thread alone decides. If only the second start fails, the
    // first thread keeps running until the caller stops it.
    return TryToStart(*m_tranceiveThrd) && (!m_debugSwitch || TryToStart(*m_debugThrd));
}

void CUsbLink::HaltThreads()
{
    m_tranceiveThrd->Stop(BB_Thread::kNoTimeLimit);
    m_debugThrd->Stop(BB_Thread::kNoTimeLimit);
}
