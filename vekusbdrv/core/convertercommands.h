#pragma once

#include "vekusbdrv/frames/vekframe.h"

#include <array>
#include <optional>

// The converter's commands: the frames to send and the layout of their responses.
namespace converter {

// --- The parameter block ---

inline constexpr std::size_t kParamBlockSize = 232;
using ParamBlock = std::array<std::uint8_t, kParamBlockSize>;

/// The block moves in chunks, each with a command of its own.
struct Chunk {
    std::uint8_t readCommand;
    std::size_t offset;
    std::size_t size;
};

inline constexpr std::array<Chunk, 9> kChunks{{
    {0x00, 0, 32},
    {0x08, 32, 32},
    {0x10, 64, 32},
    {0x18, 96, 24},
    {0x20, 120, 24},
    {0x28, 144, 16},
    {0x30, 160, 20},
    {0x38, 180, 32},
    {0x39, 212, 20},
}};
static_assert(kChunks.back().offset + kChunks.back().size == kParamBlockSize);

CVekFrame ReadChunkRequest(const Chunk& chunk);
CVekFrame WriteChunkRequest(const Chunk& chunk, ByteSpan block);
ByteSpan ChunkData(const CVekFrame& response);

// --- Module information ---

/// Each module has 15 bytes at 15 times its number: what it answers when asked, then the 5 bytes that
/// it sends cyclically.
inline constexpr std::size_t kModuleAnswerSize = 10;
inline constexpr std::size_t kModuleBlockSize = 15;
inline constexpr std::size_t kInfoBlockSize = 8 * kModuleBlockSize;

CVekFrame ModuleInfoRequest(std::uint8_t module);
/// At most kModuleAnswerSize bytes.
ByteSpan ModuleAnswer(const CVekFrame& response);

// --- Totalisers ---

struct Totals {
    double negative;
    double positive;
};

CVekFrame ReadTotalsRequest();
/// The values are rounded to single precision.
CVekFrame WriteTotalsRequest(const Totals& totals);
/// Nothing when the response is too short to hold both.
std::optional<Totals> ParseTotals(const CVekFrame& response);

// --- Starting ---

/// A cold start takes two commands: the second follows once the converter is sending again.
CVekFrame ColdStartRequest();
CVekFrame FinishColdStartRequest();
CVekFrame StartupRequest();

} // namespace converter
