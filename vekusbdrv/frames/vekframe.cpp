#include "vekusbdrv/frames/vekframe.h"

#include <array>
#include <bit>

namespace {

constexpr int kLengthPos = 1;
constexpr std::uint8_t kKindBits = 0x38;

/// Holds the place of the length byte and of the checksum until Finalize.
constexpr std::uint8_t kPlaceholder = 0x00;
constexpr std::array<std::uint8_t, CVekFrame::kChecksumSize> VekEndBytes{kPlaceholder, kPlaceholder};

} // namespace

UsbFrameStatus CVekFrame::Build(std::uint8_t header, std::uint8_t command, ByteSpan data)
{
    return Assemble(std::array{header, kPlaceholder, command}, data);
}

UsbFrameStatus CVekFrame::Build(std::uint8_t header, std::uint8_t command, std::uint8_t sub, ByteSpan data)
{
    return Assemble(std::array{header, kPlaceholder, command, sub}, data);
}

UsbFrameStatus CVekFrame::Assemble(ByteSpan startBytes, ByteSpan data)
{
    m_status = Append(startBytes) && Append(data) && Append(VekEndBytes) && Finalize() ? STS_OK : STS_ERROR;
    return m_status;
}

bool CVekFrame::Finalize()
{
    const int length = GetLength();
    if (!SetAt(kLengthPos, static_cast<std::uint8_t>(length))) {
        return false;
    }
    const int checksum = Checksum(length);
    return SetAt(length - 2, checksum >> 8) && SetAt(length - 1, checksum & 0xFF);
}

int CVekFrame::Checksum(int length) const
{
    return Sum(0, length - kChecksumSize - 1) & 0xFFFF;
}

UsbFrameStatus CVekFrame::Validate()
{
    const int length = GetLength() & 0xFF;
    const bool isCommand = GetKind() == FRAME_COMMAND;
    if (length == 0) {
        m_status = STS_EMPTY;
    } else if (isCommand && GetAt(kLengthPos) != length) {
        m_status = STS_ERR_LENGTH;
    } else if (isCommand && (GetAt(length - 2) << 8 | GetAt(length - 1)) != Checksum(length)) {
        m_status = STS_ERR_CS;
    } else {
        m_status = STS_OK;
    }
    return m_status;
}

VekFrameKind CVekFrame::GetKind() const
{
    switch (GetHeader() & kKindBits) {
    case 0x00: return FRAME_COMMAND;
    case 0x08: return FRAME_KIND_2;
    case 0x18: return FRAME_MODULE_INFO;
    case 0x28: return FRAME_DATA;
    default: return FRAME_NONE;
    }
}

ByteSpan CVekFrame::GetCommandData(int first) const
{
    const int count = GetLength() - kChecksumSize - first;
    return count > 0 ? GetBytes().subspan(first, count) : ByteSpan{};
}

/// A measurement is the upper three bytes of a single-precision number, most significant first.
float CVekFrame::MeasurementAt(int pos) const
{
    if (GetKind() != FRAME_DATA) {
        return 0.0F;
    }
    return std::bit_cast<float>(std::array<std::uint8_t, 4>{0, GetAt(pos + 2), GetAt(pos + 1), GetAt(pos)});
}
