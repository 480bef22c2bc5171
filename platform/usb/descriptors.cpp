#include "platform/usb/descriptors.h"

namespace usb {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kInterfaceDescriptor = 4;
constexpr std::uint8_t kEndpointDescriptor = 5;
constexpr std::size_t kInterfaceDescriptorSize = 9;
constexpr std::size_t kEndpointDescriptorSize = 7;

/// Every descriptor begins with its length and its type.
bool StartsWith(Bytes bytes, std::uint8_t type, std::size_t size)
{
    return bytes.size() >= size && bytes[0] >= size && bytes[1] == type;
}

std::uint16_t WordAt(Bytes bytes, std::size_t pos)
{
    return static_cast<std::uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
}

} // namespace

std::optional<DeviceIds> ParseDeviceDescriptor(Bytes bytes)
{
    if (!StartsWith(bytes, kDeviceDescriptor, kDeviceDescriptorSize)) {
        return std::nullopt;
    }
    return DeviceIds{.vendor = WordAt(bytes, 8), .product = WordAt(bytes, 10)};
}

std::optional<std::size_t> ParseConfigurationSize(Bytes bytes)
{
    if (!StartsWith(bytes, kConfigurationDescriptor, kConfigurationHeadSize) || WordAt(bytes, 2) < bytes[0]) {
        return std::nullopt;
    }
    return WordAt(bytes, 2);
}

std::optional<std::vector<EndpointDescription>> ParseConfiguration(Bytes bytes)
{
    if (ParseConfigurationSize(bytes) != bytes.size()) {
        return std::nullopt;
    }

    std::vector<EndpointDescription> endpoints;
    std::optional<std::uint8_t> altSetting;
    for (; !bytes.empty(); bytes = bytes.subspan(bytes[0])) {
        if (bytes[0] < 2 || bytes[0] > bytes.size()) {
            return std::nullopt;
        }
        if (StartsWith(bytes, kInterfaceDescriptor, kInterfaceDescriptorSize)) {
            altSetting = bytes[3];
        } else if (altSetting && StartsWith(bytes, kEndpointDescriptor, kEndpointDescriptorSize)) {
            endpoints.push_back({.altSetting = *altSetting, .address = bytes[2], .attributes = bytes[3]});
        } else if (bytes[1] == kInterfaceDescriptor || bytes[1] == kEndpointDescriptor) {
            return std::nullopt;
        }
    }
    return endpoints;
}

} // namespace usb
