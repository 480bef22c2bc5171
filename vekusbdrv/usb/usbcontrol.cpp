#include "vekusbdrv/usb/usbcontrol.h"

#include "Src/BB_Trace.h"

#include <io.h>

namespace {

/// The controller itself answers this vendor request, with or without firmware.
constexpr std::uint8_t kRamRequest = 0xA0;
constexpr std::uint16_t kCpuControlAddress = 0xE600;
constexpr std::uint16_t kNibbleAddress = 0x0080;

constexpr int kPacketSize = 1024;
/// Addresses have 16 bits: a longer image would wrap onto its own start.
constexpr int kLargestImage = 65536;

void TraceRule()
{
    BB_Trace("----------------------------------------------------------------\n");
}

} // namespace

bool CUsbControl::DownloadFirmware(const char* path)
{
    TraceRule();
    BB_Trace("Starting firmware download of file : '%s'\n", path);
    const bool written = GetDevice() != nullptr && Download(path);
    TraceRule();
    return written;
}

bool CUsbControl::Download(const char* path)
{
    if (!IsDeviceOpen()) {
        BB_Trace("ERROR: Usb device not opened\n");
        return false;
    }
    const BB_File file(std::fopen(path, "rb"));
    const std::int64_t size = file ? _filelengthi64(_fileno(file.get())) : 0;
    if (size > kLargestImage) {
        BB_Trace("ERROR: '%s' is larger than %d bytes\n", path, kLargestImage);
        return false;
    }
    if (!HoldCpu(true)) {
        BB_Trace("ERROR: Usb device not in hold state\n");
        return false;
    }

    bool written = false;
    if (!file) {
        BB_Trace("ERROR: '%s' could not be opened\n", path);
    } else if (size < 1) {
        BB_Trace("ERROR: '%s' is empty\n", path);
    } else {
        written = WriteImage(*file, static_cast<int>(size));
        BB_Trace("\n");
    }
    // New firmware may leave the bus before it acknowledges this, so the result means nothing.
    HoldCpu(false);
    BB_Trace("Firmware download complete\n");
    return written;
}

bool CUsbControl::WriteImage(std::FILE& file, int size)
{
    const int packets = (size + kPacketSize - 1) / kPacketSize;
    BB_Trace("Size of binary file : %d bytes\n", size);
    BB_Trace("Packet size         : %d bytes\n", kPacketSize);
    BB_Trace("Number of packets   : %d bytes\n", packets);
    BB_Trace("Last packet size    : %d bytes\n", size % kPacketSize);
    BB_Trace("Writing packets     : ");

    std::array<std::uint8_t, kPacketSize> buffer{};
    for (int packet = 0; packet < packets; ++packet) {
        const int address = packet * kPacketSize;
        const int length = std::min(kPacketSize, size - address);
        if (std::fread(buffer.data(), length, 1, &file) != 1) {
            BB_Trace("ERROR: Could not read packet %d\n", packet);
            return false;
        }
        if (!WriteRam(address, ByteSpan(buffer).first(length))) {
            BB_Trace("ERROR: Packet %d of %d could not be transferred\n", packet, packets);
            return false;
        }
        BB_Trace("%d ", length);
    }
    return true;
}

bool CUsbControl::HoldCpu(bool hold)
{
    return WriteRam(kCpuControlAddress, std::array{static_cast<std::uint8_t>(hold)});
}

void CUsbControl::SelectRam(std::uint16_t address)
{
    SetupControl({.type = usb::RequestType::Vendor, .request = kRamRequest, .value = address});
}

bool CUsbControl::WriteRam(std::uint16_t address, ByteSpan data)
{
    SelectRam(address);
    std::size_t moved = 0;
    return WriteEp0(data, moved) == TransferResult::Done && moved == data.size();
}

bool CUsbControl::ReadRamHighNibble(std::uint8_t& out)
{
    if (!IsDeviceOpen()) {
        return false;
    }
    SelectRam(kNibbleAddress);
    std::uint8_t value = 0;
    std::size_t moved = 0;
    if (ReadEp0({&value, 1}, moved) != TransferResult::Done || moved != 1) {
        return false;
    }
    out = value >> 4;
    return true;
}
