#pragma once

#include "vekusbdrv/frames/bytebuffer.h"
#include "vekusbdrv/frames/framestatus.h"

enum VekFrameKind : int {
    FRAME_NONE = 0,
    FRAME_COMMAND = 1,
    FRAME_KIND_2 = 2,
    FRAME_MODULE_INFO = 3,
    FRAME_DATA = 4,
};

/// A frame between the PC and the converter's modules. Its first byte, the header, holds the module
/// number in bits 0 to 2 and the kind in bits 3 to 5.
///
///     FRAME_COMMAND      header, total length, command, [sub-command], data, 16-bit sum (big-endian)
///     FRAME_DATA         header, FlowAdc (3 bytes), FlowTau (3 bytes), FlowStat
///     FRAME_MODULE_INFO  header, 5 bytes of the module that the last FRAME_DATA named
class CVekFrame : public CByteBuffer {
public:
    static constexpr int kChecksumSize = 2;

    /// Each appends a command frame to a buffer that the caller has just allocated.
    UsbFrameStatus Build(std::uint8_t header, std::uint8_t command, ByteSpan data = {});
    UsbFrameStatus Build(std::uint8_t header, std::uint8_t command, std::uint8_t sub, ByteSpan data = {});

    /// Only a command frame has anything to verify; every other kind is good.
    UsbFrameStatus Validate();
    UsbFrameStatus GetStatus() const { return m_status; }

    std::uint8_t GetHeader() const { return GetAt(0); }
    VekFrameKind GetKind() const;
    std::uint8_t GetModule() const { return GetHeader() & 0x07; }

    /// A command frame's bytes from `first` up to its checksum; none when it is too short.
    ByteSpan GetCommandData(int first) const;

    /// 0 unless this is a FRAME_DATA.
    float GetFlowAdc() const { return MeasurementAt(1); }
    float GetFlowTau() const { return MeasurementAt(4); }
    std::uint8_t GetFlowStat() const { return GetKind() == FRAME_DATA ? GetAt(7) : 0; }

private:
    UsbFrameStatus Assemble(ByteSpan startBytes, ByteSpan data);
    bool Finalize();
    int Checksum(int length) const;
    float MeasurementAt(int pos) const;

    UsbFrameStatus m_status = STS_EMPTY;
};
