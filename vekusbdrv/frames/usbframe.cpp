#include "vekusbdrv/frames/usbframe.h"

#include <array>

namespace {

constexpr std::uint8_t kStartByte = 0xFA;
constexpr std::uint8_t kEndByte = 0xFB;
constexpr std::uint8_t kSpareByte = 0x00;
/// Holds the place of the length byte and of the checksum until Finalize.
constexpr std::uint8_t kPlaceholder = 0xFF;
constexpr std::array UsbEndBytes{kPlaceholder, kEndByte};

constexpr int kLengthPos = 1;
constexpr int kGroupPos = 3;
constexpr int kCommandPos = 4;

constexpr int kTimeStampSize = 4;
constexpr int kTrailerSize = kTimeStampSize + UsbEndBytes.size();
constexpr double kMicrosecondsPerTick = 64.0;

} // namespace

UsbFrameStatus CUsbFrame::Build(std::uint8_t groupByte, std::uint8_t commandByte)
{
    return BuildWithPayload(groupByte, commandByte, {});
}

UsbFrameStatus CUsbFrame::BuildWithPayload(std::uint8_t groupByte, std::uint8_t commandByte, ByteSpan payload)
{
    const std::array startBytes{kStartByte, kPlaceholder, kSpareByte, groupByte, commandByte};
    m_status = STS_ERROR;
    const bool built =
        Alloc(kMaxSize) && Append(startBytes) && Append(payload) && Append(UsbEndBytes) && Finalize();
    return built ? Parse() : m_status;
}

UsbFrameStatus CUsbFrame::CopyFrom(const CUsbFrame& source)
{
    m_status = STS_ERROR;
    return GetBufferSize() == source.GetBufferSize() && CByteBuffer::CopyFrom(source) ? Parse() : m_status;
}

bool CUsbFrame::Finalize()
{
    return SetAt(kLengthPos, GetLength() - 2) && SetAt(GetLength() - 2, Checksum());
}

std::uint8_t CUsbFrame::Checksum() const
{
    return Sum(kLengthPos, GetLength() - 3) & 0xFF;
}

UsbFrameStatus CUsbFrame::Parse()
{
    const int length = GetLength();
    if (length == 0) {
        m_status = STS_EMPTY;
    } else if (GetAt(0) != kStartByte || GetAt(length - 1) != kEndByte) {
        m_status = STS_ERR_LIMITERS;
    } else if (GetAt(kLengthPos) != length - 2) {
        m_status = STS_ERR_LENGTH;
    } else if (GetAt(length - 2) != Checksum()) {
        m_status = STS_ERR_CS;
    } else {
        m_status = STS_OK;
        m_groupByte = GetAt(kGroupPos);
        m_commandByte = GetAt(kCommandPos);
    }
    return m_status;
}

const char* CUsbFrame::GetFcnStr() const
{
    switch (GetFcn()) {
    case REQ: return "REQ";
    case RES: return "RES";
    case ECH: return "ECH";
    case IND: return "IND";
    default: return "UNK";
    }
}

ByteSpan CUsbFrame::GetPacket() const
{
    return {GetData(), static_cast<std::size_t>(GetBufferSize())};
}

ByteSpan CUsbFrame::GetRequestPayload() const
{
    const int length = GetLength() - kPayloadPos - static_cast<int>(UsbEndBytes.size());
    return length > 0 ? GetBytes().subspan(kPayloadPos, length) : ByteSpan{};
}

bool CUsbFrame::GetVekFrame(CVekFrame& out, double* time)
{
    out.Free();
    if (Parse() != STS_OK) {
        return false;
    }
    if (IsConverterData() && GetPayloadLength() > 0 && out.Alloc(GetPayloadLength())) {
        out.Set(GetBytes().subspan(kPayloadPos, GetPayloadLength()));
    }
    if (time != nullptr) {
        *time = GetTime();
    }
    return true;
}

int CUsbFrame::GetPayloadLength() const
{
    return GetLength() - kPayloadPos - kTrailerSize;
}

double CUsbFrame::GetTime() const
{
    const int first = GetLength() - kTrailerSize;
    if (first < 0) {
        return 0.0;
    }
    std::uint32_t ticks = 0;
    for (int i = kTimeStampSize - 1; i >= 0; --i) {
        ticks = ticks << 8 | GetAt(first + i);
    }
    return ticks * kMicrosecondsPerTick;
}
