#include "platform/usb/driver_requests.h"

namespace usb {

std::optional<std::size_t> Ask(Channel& channel, DriverRequest request, std::span<std::uint8_t> input,
                               std::span<std::uint8_t> output)
{
    // Long enough for the slowest of them, a port reset.
    constexpr DWORD kTimeoutMs = 5000;

    channel.Start(static_cast<DWORD>(request), input, output);
    if (!channel.Wait(kTimeoutMs)) {
        channel.Cancel();
    }
    return channel.Finish();
}

} // namespace usb
