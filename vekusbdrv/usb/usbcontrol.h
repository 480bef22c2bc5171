#pragma once

#include "vekusbdrv/usb/usbendpointshell.h"

#include <cstdio>

/// Loads firmware into the RAM of the adapter's USB controller, over the control endpoint.
class CUsbControl final : public CUsbEndpointShell {
public:
    CUsbControl() : CUsbEndpointShell(kNoEndpoint, kNoEndpoint) {}

    /// Holds the controller's CPU, writes the file's raw bytes from address 0 and lets the CPU run.
    /// True when every byte was written. The link's threads must be stopped.
    bool DownloadFirmware(const char* path);

    bool ReadRamHighNibble(std::uint8_t& out);

private:
    bool IsDeviceOpen() const { return GetDevice() != nullptr && GetDevice()->IsOpen(); }
    void SelectRam(std::uint16_t address);
    bool WriteRam(std::uint16_t address, ByteSpan data);
    bool HoldCpu(bool hold);
    bool Download(const char* path);
    bool WriteImage(std::FILE& file, int size);
};
