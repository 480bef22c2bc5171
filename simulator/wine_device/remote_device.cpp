#include "simulator/wine_device/remote_device.h"

#include <sstream>
#include <stdexcept>

namespace sim {

RemoteDevice::RemoteDevice(const Settings& settings)
{
    HANDLE device = CreateFileA(kPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("the simulated device is not running");
    }
    m_device.reset(device);
    Reset(settings);
}

RemoteDevice::~RemoteDevice()
{
    Settings settings;
    DWORD count = 0;
    DeviceIoControl(m_device.get(), kRemoteReset, &settings, sizeof settings, nullptr, 0, &count, nullptr);
}

State RemoteDevice::Inspect()
{
    State state;
    Ask(kRemoteInspect, &state, 0, sizeof state);
    return state;
}

std::vector<std::string> RemoteDevice::TakeJournal()
{
    std::string text(128 * 1024, '\0');
    text.resize(Ask(kRemoteTakeJournal, text.data(), 0, text.size()));

    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

DWORD RemoteDevice::Ask(RemoteCode code, void* buffer, DWORD inputSize, DWORD outputSize)
{
    DWORD count = 0;
    if (!DeviceIoControl(m_device.get(), code, buffer, inputSize, buffer, outputSize, &count, nullptr)) {
        throw std::runtime_error("the simulated device refused a request");
    }
    return count;
}

} // namespace sim
