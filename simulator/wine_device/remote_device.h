#pragma once

#include "platform/win32/handle.h"
#include "simulator/model/controls.h"
#include "simulator/wine_device/remote_codes.h"

#include <string>
#include <vector>

namespace sim {

/// Controls the simulated device inside Wine, as Driver's operations of the same names do. There is
/// only one such device, so its users must run one after the other. Failures throw.
class RemoteDevice {
public:
    /// The device is as new when this object comes, and again when it goes.
    explicit RemoteDevice(const Settings& settings = {});
    RemoteDevice(const RemoteDevice&) = delete;
    RemoteDevice& operator=(const RemoteDevice&) = delete;
    ~RemoteDevice();

    static constexpr const char* kPath = R"(\\?\ROOT#VEKSIM#0000#{AE18AA60-7F6A-11D4-97DD-00010229B959})";

    void Reset(const Settings& settings) { Send(kRemoteReset, settings); }
    void Configure(const Settings& settings) { Send(kRemoteConfigure, settings); }
    void AddFault(const Fault& fault) { Send(kRemoteAddFault, fault); }
    void Inject(const Packet& packet) { Send(kRemoteInject, packet); }
    State Inspect();
    std::vector<std::string> TakeJournal();

private:
    template <class Argument>
    void Send(RemoteCode code, Argument argument)
    {
        Ask(code, &argument, sizeof argument, 0);
    }

    DWORD Ask(RemoteCode code, void* buffer, DWORD inputSize, DWORD outputSize);

    win32::Handle m_device;
};

} // namespace sim
