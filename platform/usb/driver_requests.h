#pragma once

#include "platform/usb/backend.h"

// The interface of the Cypress generic USB driver.
namespace usb {

enum class DriverRequest : DWORD {
    ControlTransfer = 0x220020,
    BulkTransfer = 0x220024,
    GetFriendlyName = 0x220040,
    AbortPipe = 0x220044,
    ResetPipe = 0x22002C,

    // The shape of these requests' buffers is unconfirmed, so nothing essential may depend on them.
    GetAltSetting = 0x220008,
    SetAltSetting = 0x22000C,
    ResetPort = 0x220030,
    CyclePort = 0x220028,
    SetPowerState = 0x22001C,
};

#pragma pack(push, 1)
struct SetupPacket {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

/// Precedes the data of every transfer, in the one buffer that goes both in and out.
struct TransferHeader {
    SetupPacket setup;                ///< Zero for a bulk transfer.
    std::uint32_t timeoutSeconds = 0; ///< The driver's own, for a control transfer.
    std::uint8_t reserved = 0;
    std::uint8_t endpointAddress = 0;
    std::int32_t ntStatus = 0;  ///< From the driver; negative for a failure.
    std::int32_t usbStatus = 0; ///< Likewise.
    std::uint64_t isochronous = 0;
    std::uint32_t dataOffset = sizeof(TransferHeader);
    std::uint32_t dataLength = 0;
};
#pragma pack(pop)
static_assert(sizeof(TransferHeader) == 38);

/// Sends a request that moves no data over a pipe, and waits a bounded time for it. Gives the number
/// of bytes that came back, or nothing for a failure.
std::optional<std::size_t> Ask(Channel& channel, DriverRequest request, std::span<std::uint8_t> input = {},
                               std::span<std::uint8_t> output = {});

} // namespace usb
