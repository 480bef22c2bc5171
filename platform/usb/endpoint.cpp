#include "platform/usb/endpoint.h"

#include <algorithm>
#include <cstring>

namespace usb {

Endpoint::Endpoint(Connection& connection, std::uint8_t address, std::uint8_t attributes)
    : m_connection(connection), m_address(address), m_attributes(attributes),
      m_channel(connection.OpenChannel()), m_abortChannel(connection.OpenChannel())
{}

std::optional<std::size_t> Endpoint::Read(std::span<std::uint8_t> data)
{
    return Transfer(DriverRequest::BulkTransfer, {}, {}, data);
}

std::optional<std::size_t> Endpoint::Write(std::span<const std::uint8_t> data)
{
    return Transfer(DriverRequest::BulkTransfer, {}, data, {});
}

std::optional<std::size_t> Endpoint::ControlRead(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    return Transfer(DriverRequest::ControlTransfer, ControlHeader(setup, kDirectionIn, data.size()), {},
                    data);
}

std::optional<std::size_t> Endpoint::ControlWrite(const ControlSetup& setup,
                                                  std::span<const std::uint8_t> data)
{
    return Transfer(DriverRequest::ControlTransfer, ControlHeader(setup, 0, data.size()), data, {});
}

TransferHeader Endpoint::ControlHeader(const ControlSetup& setup, std::uint8_t direction,
                                       std::size_t length) const
{
    TransferHeader header;
    header.setup = {.requestType = static_cast<std::uint8_t>(direction | static_cast<int>(setup.type) << 5 |
                                                             static_cast<int>(setup.target)),
                    .request = setup.request,
                    .value = setup.value,
                    .index = setup.index,
                    .length = static_cast<std::uint16_t>(length)};
    // Rounded up, so that our own time-out comes first.
    header.timeoutSeconds = m_timeoutMs / 1000 + 1;
    return header;
}

std::optional<std::size_t> Endpoint::Transfer(DriverRequest request, TransferHeader header,
                                              std::span<const std::uint8_t> sent,
                                              std::span<std::uint8_t> received)
{
    if (!m_present) {
        return std::nullopt;
    }
    header.endpointAddress = m_address;
    header.dataLength = sent.size() + received.size();
    m_buffer.assign(sizeof header + header.dataLength, 0);
    std::memcpy(m_buffer.data(), &header, sizeof header);
    std::ranges::copy(sent, m_buffer.data() + sizeof header);

    // Nothing between Start and Finish may throw: the driver would go on using the buffer.
    m_channel->Start(static_cast<DWORD>(request), m_buffer, m_buffer);
    if (!m_channel->Wait(m_timeoutMs)) {
        AskAboutPipe(*m_abortChannel, DriverRequest::AbortPipe);
        m_channel->Cancel();
    }
    const std::optional<std::size_t> count = m_channel->Finish();

    std::memcpy(&header, m_buffer.data(), sizeof header);
    if (!count || *count < sizeof header || *count > m_buffer.size() || header.ntStatus < 0 ||
        header.usbStatus < 0) {
        return std::nullopt;
    }
    const std::size_t moved = *count - sizeof header;
    std::copy_n(m_buffer.data() + sizeof header, std::min(moved, received.size()), received.begin());
    return moved;
}

bool Endpoint::AskAboutPipe(Channel& channel, DriverRequest request) const
{
    std::uint8_t address = m_address;
    return Ask(channel, request, {&address, 1}).has_value();
}

} // namespace usb
