#pragma once

#include "platform/usb/descriptors.h"
#include "platform/usb/endpoint.h"

namespace usb {

/// Opens one of the devices that the Cypress generic USB driver serves. One thread uses the device
/// object; it may hand the endpoints to others.
class Device {
public:
    static constexpr std::uint8_t kUnknownAltSetting = 0xFF;

    explicit Device(const GUID& interfaceClass) : m_interfaceClass(interfaceClass) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    /// Counts afresh.
    std::uint8_t CountDevices() const;

    /// First closes what is open. A device with a damaged descriptor cannot be opened.
    bool Open(std::uint8_t index);
    void Close();
    bool IsOpen() const { return m_connection != nullptr; }

    DeviceIds Ids() const { return m_ids; }
    const std::string& FriendlyName() const { return m_friendlyName; }

    /// The control endpoint, then those of the selected alternate setting; none while closed. Every
    /// endpoint stays valid until Close, and fails its transfers while its setting is not selected.
    const std::vector<Endpoint*>& Endpoints() const { return m_selectedEndpoints; }

    std::uint8_t AltSetting();
    bool SetAltSetting(std::uint8_t setting);

    bool ResetPort();
    bool CyclePort();
    bool Resume();

private:
    std::vector<std::uint8_t> ReadDescriptor(std::uint8_t type, std::size_t size);
    bool ReadDescriptors();
    void ReadFriendlyName();
    void SelectCurrentEndpoints();
    void SelectEndpoints(std::uint8_t setting);
    Endpoint& EndpointFor(const EndpointDescription& description);
    std::optional<std::size_t> AskIfOpen(DriverRequest request, std::span<std::uint8_t> buffer = {});

    GUID m_interfaceClass;
    std::unique_ptr<Connection> m_connection;
    DeviceIds m_ids;
    std::string m_friendlyName;
    std::vector<EndpointDescription> m_descriptions;
    std::vector<std::unique_ptr<Endpoint>> m_endpoints; ///< All that were ever selected.
    std::vector<Endpoint*> m_selectedEndpoints;
};

} // namespace usb
