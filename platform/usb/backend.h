#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// All that this folder needs from the system: listing devices, opening one, and sending it requests.
// A program links exactly one implementation; the DLL's is backend_win32.cpp.
namespace usb {

/// Carries one device-control request at a time, for one thread at a time. Nothing here throws.
class Channel {
public:
    virtual ~Channel() = default;

    /// Both buffers must stay until Finish has returned. Every Start is followed by one Finish.
    virtual void Start(DWORD code, std::span<std::uint8_t> input, std::span<std::uint8_t> output) = 0;
    /// Whether the request has ended within the time.
    virtual bool Wait(DWORD milliseconds) = 0;
    /// Asks for an early end. The request may still succeed.
    virtual void Cancel() = 0;
    /// Waits for the end. Gives the number of bytes that came back, or nothing for a failure.
    virtual std::optional<std::size_t> Finish() = 0;
};

/// An open device. Any thread may open a channel; none may outlive the connection.
class Connection {
public:
    virtual ~Connection() = default;
    virtual std::unique_ptr<Channel> OpenChannel() = 0;
};

/// The paths of the present devices of an interface class.
std::vector<std::wstring> ListDevices(const GUID& interfaceClass);

/// Null when the device cannot be opened.
std::unique_ptr<Connection> Connect(const std::wstring& path);

} // namespace usb
