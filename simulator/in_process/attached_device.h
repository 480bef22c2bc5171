#pragma once

#include "simulator/model/driver.h"

namespace sim {

/// A simulated device that platform/usb finds, in a program that links this folder's backend in place
/// of the Win32 one. Devices are listed in the order of their creation, and must outlive their users.
class AttachedDevice : public Driver {
public:
    explicit AttachedDevice(const Settings& settings = {});
    ~AttachedDevice();

    std::atomic<int> openHandles = 0;
    /// Opening a channel then throws.
    std::atomic<bool> outOfMemory = false;
};

} // namespace sim
