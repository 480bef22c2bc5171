#include "platform/usb/backend.h"

#include "platform/win32/handle.h"
#include "simulator/in_process/attached_device.h"

#include <algorithm>

namespace sim {
namespace {

std::vector<AttachedDevice*> attachedDevices;

std::wstring PathOf(const AttachedDevice* device)
{
    return std::to_wstring(reinterpret_cast<std::uintptr_t>(device));
}

/// Copies the buffers as the system does for a buffered request.
class SimulatedChannel final : public usb::Channel {
public:
    explicit SimulatedChannel(Driver& driver) : m_driver(driver) {}

    void Start(DWORD code, std::span<std::uint8_t> input, std::span<std::uint8_t> output) override
    {
        m_buffer.assign(std::max(input.size(), output.size()), 0);
        std::ranges::copy(input, m_buffer.begin());
        ResetEvent(m_ended.get());
        m_driver.Submit({this, code, m_buffer, input.size(), output.size(), [this, output](Outcome outcome) {
                             std::copy_n(m_buffer.begin(), outcome.value_or(0), output.begin());
                             m_outcome = outcome;
                             SetEvent(m_ended.get());
                         }});
    }

    bool Wait(DWORD milliseconds) override
    {
        return WaitForSingleObject(m_ended.get(), milliseconds) == WAIT_OBJECT_0;
    }
    void Cancel() override { m_driver.Cancel(this); }

    Outcome Finish() override
    {
        Wait(INFINITE);
        return m_outcome;
    }

private:
    Driver& m_driver;
    Bytes m_buffer;
    Outcome m_outcome;
    win32::Handle m_ended{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
};

class SimulatedConnection final : public usb::Connection {
public:
    explicit SimulatedConnection(AttachedDevice& device) : m_device(device) { ++m_device.openHandles; }
    ~SimulatedConnection() override { --m_device.openHandles; }

    std::unique_ptr<usb::Channel> OpenChannel() override
    {
        if (m_device.outOfMemory) {
            throw std::bad_alloc();
        }
        return std::make_unique<SimulatedChannel>(m_device);
    }

private:
    AttachedDevice& m_device;
};

} // namespace

AttachedDevice::AttachedDevice(const Settings& settings) : Driver(settings)
{
    attachedDevices.push_back(this);
}

AttachedDevice::~AttachedDevice()
{
    std::erase(attachedDevices, this);
}

} // namespace sim

std::vector<std::wstring> usb::ListDevices(const GUID& /*interfaceClass*/)
{
    std::vector<std::wstring> paths;
    for (sim::AttachedDevice* device : sim::attachedDevices) {
        if (device->IsPlugged()) {
            paths.push_back(sim::PathOf(device));
        }
    }
    return paths;
}

std::unique_ptr<usb::Connection> usb::Connect(const std::wstring& path)
{
    const auto device = std::ranges::find(sim::attachedDevices, path, sim::PathOf);
    return device != sim::attachedDevices.end() ? std::make_unique<sim::SimulatedConnection>(**device)
                                                : nullptr;
}
