#pragma once

#include "vekusbdrv/frames/vekframe.h"

/// The high nibble of the group byte. A received frame may carry any value up to 15.
enum FrameFcn : int { REQ = 0, RES = 1, ECH = 2, IND = 3 };

/// A frame between the PC and the adapter; one USB packet holds one.
///
///     FA, length - 2, 00, group byte, command byte, payload, [time stamp], 8-bit sum, FB
///
/// Only frames from the adapter have the time stamp: 4 bytes, little-endian, in ticks of 64 us.
class CUsbFrame : public CByteBuffer {
public:
    static constexpr int kMaxSize = 64;
    static constexpr int kPayloadPos = 5;

    /// The payload of this group is a converter frame; requests always have this command byte.
    static constexpr std::uint8_t kConverterGroup = 4;
    static constexpr std::uint8_t kConverterCommand = 1;

    CUsbFrame() { Alloc(kMaxSize); }

    UsbFrameStatus Build(std::uint8_t groupByte, std::uint8_t commandByte);
    UsbFrameStatus BuildWithPayload(std::uint8_t groupByte, std::uint8_t commandByte, ByteSpan payload);
    /// Fails unless both frames have the same size of storage.
    UsbFrameStatus CopyFrom(const CUsbFrame& source);
    int GetBufferSize() const { return GetCapacity(); }

    /// Verifies the bytes. Only a good frame changes what the getters of the header give.
    UsbFrameStatus Parse();
    UsbFrameStatus GetStatus() const { return m_status; }

    FrameFcn GetFcn() const { return static_cast<FrameFcn>(m_groupByte >> 4); }
    const char* GetFcnStr() const;
    int GetGroup() const { return m_groupByte & 0x0F; }
    std::uint8_t GetCommand() const { return m_commandByte; }
    bool IsConverterData() const { return GetGroup() == kConverterGroup; }

    /// What goes onto the bus for a built frame: its bytes, and zeros up to the size of a packet.
    ByteSpan GetPacket() const;
    /// The payload of a built frame.
    ByteSpan GetRequestPayload() const;

    /// Parses a frame from the adapter; false when it is malformed. `out` is left empty unless the
    /// frame carries a converter frame.
    bool GetVekFrame(CVekFrame& out, double* time = nullptr);

    /// Of a frame from the adapter; negative for one too short to have a payload.
    int GetPayloadLength() const;
    /// In microseconds; 0 for a frame too short to hold a time stamp.
    double GetTime() const;

private:
    bool Finalize();
    std::uint8_t Checksum() const;

    UsbFrameStatus m_status = STS_EMPTY;
    std::uint8_t m_groupByte = 0;
    std::uint8_t m_commandByte = 0;
};
