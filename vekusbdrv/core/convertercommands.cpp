#include "vekusbdrv/core/convertercommands.h"

#include "vekusbdrv/frames/usbframe.h"

#include <algorithm>
#include <bit>
#include <new>

namespace converter {
namespace {

// Headers: a command frame's header is its module's number. Only the totalisers' has bit 7 set.
constexpr std::uint8_t kModule0 = 0x00;
constexpr std::uint8_t kModule7 = 0x07;
constexpr std::uint8_t kTotalsHeader = 0x83;

constexpr std::uint8_t kWriteCommandOffset = 4;
constexpr std::uint8_t kModuleInfoCommandBase = 0x40;
constexpr std::uint8_t kModuleInfoSub = 0x10;
constexpr std::uint8_t kTotalsCommand = 0x59;
constexpr std::uint8_t kReadTotalsSub = 0x64;
constexpr std::uint8_t kWriteTotalsSub = 0x65;
constexpr std::uint8_t kColdStartCommand = 0x43;
constexpr std::uint8_t kColdStartSub = 0x43;
constexpr std::uint8_t kFinishColdStartCommand = 0x79;
constexpr std::uint8_t kFinishColdStartSub = 0x34;
constexpr std::uint8_t kStartupCommand = 0x42;

// Where the data of a response begins.
constexpr int kAfterCommand = 3;
constexpr int kAfterSubCommand = 4;

/// A totaliser travels as a big-endian single-precision number and three zero bytes, the positive one first.
constexpr std::size_t kTotaliserSize = 7;
using FloatBytes = std::array<std::uint8_t, sizeof(float)>;

template <class... Parts>
CVekFrame Request(Parts... parts)
{
    CVekFrame frame;
    if (!frame.Alloc(CUsbFrame::kMaxSize)) {
        throw std::bad_alloc();
    }
    frame.Build(parts...);
    return frame;
}

double BytesToFloat(ByteSpan bytes)
{
    return std::bit_cast<float>(FloatBytes{bytes[3], bytes[2], bytes[1], bytes[0]});
}

void FloatToBytes(double value, std::span<std::uint8_t> out)
{
    std::ranges::reverse_copy(std::bit_cast<FloatBytes>(static_cast<float>(value)), out.begin());
}

} // namespace

CVekFrame ReadChunkRequest(const Chunk& chunk)
{
    return Request(kModule7, chunk.readCommand);
}

CVekFrame WriteChunkRequest(const Chunk& chunk, ByteSpan block)
{
    return Request(kModule0, chunk.readCommand + kWriteCommandOffset,
                   block.subspan(chunk.offset, chunk.size));
}

ByteSpan ChunkData(const CVekFrame& response)
{
    return response.GetCommandData(kAfterCommand);
}

CVekFrame ModuleInfoRequest(std::uint8_t module)
{
    return Request(module, kModuleInfoCommandBase + 8 * module, kModuleInfoSub);
}

ByteSpan ModuleAnswer(const CVekFrame& response)
{
    const ByteSpan data = response.GetCommandData(kAfterSubCommand);
    return data.first(std::min(data.size(), kModuleAnswerSize));
}

CVekFrame ReadTotalsRequest()
{
    return Request(kTotalsHeader, kTotalsCommand, kReadTotalsSub);
}

CVekFrame WriteTotalsRequest(const Totals& totals)
{
    std::array<std::uint8_t, 2 * kTotaliserSize> data{};
    FloatToBytes(totals.positive, data);
    FloatToBytes(totals.negative, std::span(data).subspan(kTotaliserSize));
    return Request(kTotalsHeader, kTotalsCommand, kWriteTotalsSub, ByteSpan(data));
}

std::optional<Totals> ParseTotals(const CVekFrame& response)
{
    const ByteSpan data = response.GetCommandData(kAfterSubCommand);
    if (data.size() < kTotaliserSize + sizeof(float)) {
        return std::nullopt;
    }
    return Totals{.negative = BytesToFloat(data.subspan(kTotaliserSize)), .positive = BytesToFloat(data)};
}

CVekFrame ColdStartRequest()
{
    return Request(kModule7, kColdStartCommand, kColdStartSub);
}

CVekFrame FinishColdStartRequest()
{
    return Request(kModule7, kFinishColdStartCommand, kFinishColdStartSub);
}

CVekFrame StartupRequest()
{
    return Request(kModule0, kStartupCommand);
}

} // namespace converter
