#pragma once

#include "simulator/model/controls.h"
#include "tests/support/basics.h"

#include <algorithm>

namespace support {

inline sim::Packet PacketOf(const Bytes& bytes, bool debugEndpoint = false)
{
    sim::Packet packet{.debugEndpoint = debugEndpoint, .size = static_cast<std::uint8_t>(bytes.size())};
    std::ranges::copy(bytes, packet.bytes.begin());
    return packet;
}

/// A parameter block whose bytes count up from `first`.
inline sim::Parameters CountingBlock(std::uint8_t first)
{
    sim::Parameters block{};
    std::ranges::generate(block, [&] { return first++; });
    return block;
}

/// Of a simulator's journal, the converter frames without the adapter frames around them.
inline std::vector<std::string> ConverterFrames(const std::vector<std::string>& journal)
{
    constexpr std::string_view kHead = "FA .. 00 04 01 ";
    constexpr std::string_view kTail = " .. FB";
    std::vector<std::string> frames;
    for (const std::string& line : journal) {
        if (line.starts_with("FA") && line.substr(6, 9) == kHead.substr(6)) {
            frames.push_back(line.substr(kHead.size(), line.size() - kHead.size() - kTail.size()));
        }
    }
    return frames;
}

} // namespace support
