#include "simulator/model/wire.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

namespace sim {
namespace {

unsigned Sum(View bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), 0U);
}

} // namespace

std::string Hex(View bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        std::array<char, 4> digits{};
        std::snprintf(digits.data(), digits.size(), text.empty() ? "%02X" : " %02X", byte);
        text += digits.data();
    }
    return text;
}

void Append(Bytes& bytes, View more)
{
    std::ranges::copy(more, std::back_inserter(bytes));
}

Bytes SealCommand(Bytes frame)
{
    frame.insert(frame.begin() + 1, frame.size() + 3);
    const unsigned sum = Sum(frame);
    frame.push_back(sum / 256);
    frame.push_back(sum % 256);
    return frame;
}

std::optional<Bytes> UnsealCommand(View frame)
{
    if (frame.size() < 5) {
        return std::nullopt;
    }
    Bytes content{frame[0]};
    Append(content, frame.subspan(2, frame.size() - 4));
    return std::ranges::equal(SealCommand(content), frame) ? std::optional(content) : std::nullopt;
}

std::optional<AdapterFrame> ParseRequest(View packet)
{
    if (packet.size() != 64 || packet[1] < 5 || packet[1] > 62) {
        return std::nullopt;
    }
    const std::size_t size = packet[1] + 2;
    if (packet[0] != 0xFA || packet[2] != 0 || packet[size - 2] != Sum(packet.subspan(1, size - 3)) % 256 ||
        packet[size - 1] != 0xFB || Sum(packet.subspan(size)) != 0) {
        return std::nullopt;
    }
    const View payload = packet.subspan(5, size - 7);
    return AdapterFrame{packet[3], packet[4], {payload.begin(), payload.end()}};
}

Bytes BuildPacket(Function function, const AdapterFrame& frame, std::uint32_t ticks)
{
    Bytes packet{0xFA, static_cast<std::uint8_t>(frame.payload.size() + 9), 0,
                 static_cast<std::uint8_t>(static_cast<int>(function) * 16 + frame.groupByte % 16),
                 frame.command};
    Append(packet, frame.payload);
    for (int i = 0; i < 4; ++i, ticks /= 256) {
        packet.push_back(ticks % 256);
    }
    packet.push_back(Sum(View(packet).subspan(1)) % 256);
    packet.push_back(0xFB);
    return packet;
}

} // namespace sim
