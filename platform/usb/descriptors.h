#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The standard USB descriptors. They come from outside: a damaged one gives nothing.
namespace usb {

inline constexpr std::uint8_t kDeviceDescriptor = 1;
inline constexpr std::uint8_t kConfigurationDescriptor = 2;
inline constexpr std::size_t kDeviceDescriptorSize = 18;
inline constexpr std::size_t kConfigurationHeadSize = 9;

struct DeviceIds {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

struct EndpointDescription {
    std::uint8_t altSetting = 0;
    std::uint8_t address = 0;
    std::uint8_t attributes = 0;
};

std::optional<DeviceIds> ParseDeviceDescriptor(std::span<const std::uint8_t> bytes);

/// The size of a whole configuration, from its first bytes.
std::optional<std::size_t> ParseConfigurationSize(std::span<const std::uint8_t> bytes);

/// The endpoints of all alternate settings.
std::optional<std::vector<EndpointDescription>> ParseConfiguration(std::span<const std::uint8_t> bytes);

} // namespace usb
