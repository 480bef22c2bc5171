#pragma once

#include "platform/usb/driver_requests.h"

#include <atomic>

namespace usb {

enum class Target : std::uint8_t { Device = 0 };
enum class RequestType : std::uint8_t { Standard = 0, Vendor = 2 };

struct ControlSetup {
    Target target = Target::Device;
    RequestType type = RequestType::Standard;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
};

/// One pipe of an open device, used by one thread at a time.
///
/// A transfer gives the number of bytes moved, or nothing when it failed or its time ran out. It has
/// always ended when the call returns, and a packet that came just as the time ran out is delivered.
class Endpoint {
public:
    Endpoint(Connection& connection, std::uint8_t address, std::uint8_t attributes);

    std::uint8_t Address() const { return m_address; }
    int Number() const { return m_address & 0x0F; }
    bool IsIn() const { return (m_address & kDirectionIn) != 0; }
    bool IsBulk() const { return m_attributes == kBulk; }

    void SetTimeout(DWORD milliseconds) { m_timeoutMs = milliseconds; }

    std::optional<std::size_t> Read(std::span<std::uint8_t> data);
    std::optional<std::size_t> Write(std::span<const std::uint8_t> data);

    /// For the control endpoint.
    std::optional<std::size_t> ControlRead(const ControlSetup& setup, std::span<std::uint8_t> data);
    std::optional<std::size_t> ControlWrite(const ControlSetup& setup, std::span<const std::uint8_t> data);

    /// These two may also be called while another thread transfers.
    bool Abort() { return AskAboutPipe(*m_connection.OpenChannel(), DriverRequest::AbortPipe); }
    bool Reset() { return AskAboutPipe(*m_connection.OpenChannel(), DriverRequest::ResetPipe); }

private:
    friend class Device;

    static constexpr std::uint8_t kDirectionIn = 0x80;
    static constexpr std::uint8_t kBulk = 2;

    TransferHeader ControlHeader(const ControlSetup& setup, std::uint8_t direction, std::size_t length) const;
    /// Either `sent` or `received` is empty.
    std::optional<std::size_t> Transfer(DriverRequest request, TransferHeader header,
                                        std::span<const std::uint8_t> sent, std::span<std::uint8_t> received);
    bool AskAboutPipe(Channel& channel, DriverRequest request) const;

    Connection& m_connection;
    std::uint8_t m_address;
    std::uint8_t m_attributes;
    DWORD m_timeoutMs = 2000;
    std::atomic<bool> m_present = true; ///< False while another alternate setting is selected.
    // Kept between transfers, so that polling creates no event and allocates nothing.
    std::unique_ptr<Channel> m_channel;
    std::unique_ptr<Channel> m_abortChannel;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace usb
