#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The two frame formats, written apart from the driver's code on purpose: a shared routine would
// agree with the driver even when both were wrong.
namespace sim {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

std::string Hex(View bytes);
void Append(Bytes& bytes, View more);

/// Makes a command frame from its header, command and data by adding the length byte and the checksum.
Bytes SealCommand(Bytes frame);
/// The reverse; nothing for a frame that is not sound.
std::optional<Bytes> UnsealCommand(View frame);

enum class Function : std::uint8_t { Response = 1, Echo = 2, Indication = 3 };

struct AdapterFrame {
    std::uint8_t groupByte = 0;
    std::uint8_t command = 0;
    Bytes payload;
};

/// Takes a whole 64-byte packet; nothing unless it is one sound frame followed by zeros.
std::optional<AdapterFrame> ParseRequest(View packet);
Bytes BuildPacket(Function function, const AdapterFrame& frame, std::uint32_t ticks);

} // namespace sim
