#include "platform/usb/device.h"

#include <algorithm>
#include <array>

namespace usb {
namespace {

constexpr std::uint8_t kGetDescriptor = 6;
constexpr EndpointDescription kControlEndpoint{};

} // namespace

std::uint8_t Device::CountDevices() const
{
    return static_cast<std::uint8_t>(std::min<std::size_t>(ListDevices(m_interfaceClass).size(), UINT8_MAX));
}

bool Device::Open(std::uint8_t index)
{
    Close();
    if (const std::vector<std::wstring> paths = ListDevices(m_interfaceClass); index < paths.size()) {
        m_connection = Connect(paths[index]);
    }
    if (!IsOpen() || !ReadDescriptors()) {
        Close();
        return false;
    }
    ReadFriendlyName();
    SelectCurrentEndpoints();
    return true;
}

void Device::Close()
{
    m_selectedEndpoints.clear();
    m_endpoints.clear();
    m_connection.reset();
}

/// Empty when it cannot be read.
std::vector<std::uint8_t> Device::ReadDescriptor(std::uint8_t type, std::size_t size)
{
    const ControlSetup setup{.request = kGetDescriptor, .value = static_cast<std::uint16_t>(type << 8)};
    std::vector<std::uint8_t> bytes(size);
    bytes.resize(EndpointFor(kControlEndpoint).ControlRead(setup, bytes).value_or(0));
    return bytes;
}

bool Device::ReadDescriptors()
{
    const auto ids = ParseDeviceDescriptor(ReadDescriptor(kDeviceDescriptor, kDeviceDescriptorSize));
    if (!ids) {
        return false;
    }
    const auto size =
        ParseConfigurationSize(ReadDescriptor(kConfigurationDescriptor, kConfigurationHeadSize));
    const auto descriptions =
        size ? ParseConfiguration(ReadDescriptor(kConfigurationDescriptor, *size)) : std::nullopt;
    if (!descriptions) {
        return false;
    }
    m_ids = *ids;
    m_descriptions = *descriptions;
    return true;
}

void Device::ReadFriendlyName()
{
    std::array<std::uint8_t, 256> text{};
    if (!AskIfOpen(DriverRequest::GetFriendlyName, text)) {
        text.front() = 0;
    }
    m_friendlyName.assign(text.begin(), std::ranges::find(text, 0));
}

/// The request for the setting is unconfirmed, so an answer that leads to no endpoint counts as setting 0.
void Device::SelectCurrentEndpoints()
{
    const std::uint8_t setting = AltSetting();
    SelectEndpoints(
        std::ranges::count(m_descriptions, setting, &EndpointDescription::altSetting) > 0 ? setting : 0);
}

void Device::SelectEndpoints(std::uint8_t setting)
{
    m_selectedEndpoints = {&EndpointFor(kControlEndpoint)};
    for (const EndpointDescription& description : m_descriptions) {
        if (description.altSetting == setting) {
            m_selectedEndpoints.push_back(&EndpointFor(description));
        }
    }
    for (const auto& endpoint : m_endpoints) {
        endpoint->m_present = std::ranges::count(m_selectedEndpoints, endpoint.get()) > 0;
    }
}

Endpoint& Device::EndpointFor(const EndpointDescription& description)
{
    for (const auto& endpoint : m_endpoints) {
        if (endpoint->m_address == description.address && endpoint->m_attributes == description.attributes) {
            return *endpoint;
        }
    }
    return *m_endpoints.emplace_back(
        std::make_unique<Endpoint>(*m_connection, description.address, description.attributes));
}

std::uint8_t Device::AltSetting()
{
    std::uint8_t setting = 0;
    return AskIfOpen(DriverRequest::GetAltSetting, {&setting, 1}) == 1U ? setting : kUnknownAltSetting;
}

bool Device::SetAltSetting(std::uint8_t setting)
{
    if (setting == kUnknownAltSetting) {
        return false;
    }
    std::uint8_t argument = setting;
    if (AltSetting() != setting && !AskIfOpen(DriverRequest::SetAltSetting, {&argument, 1})) {
        return false;
    }
    SelectEndpoints(setting);
    return true;
}

bool Device::ResetPort()
{
    if (!AskIfOpen(DriverRequest::ResetPort)) {
        return false;
    }
    SelectCurrentEndpoints();
    return true;
}

bool Device::CyclePort()
{
    return AskIfOpen(DriverRequest::CyclePort).has_value();
}

bool Device::Resume()
{
    std::array<std::uint8_t, 4> workingState{};
    return AskIfOpen(DriverRequest::SetPowerState, workingState).has_value();
}

std::optional<std::size_t> Device::AskIfOpen(DriverRequest request, std::span<std::uint8_t> buffer)
{
    return IsOpen() ? Ask(*m_connection->OpenChannel(), request, buffer, buffer) : std::nullopt;
}

} // namespace usb
