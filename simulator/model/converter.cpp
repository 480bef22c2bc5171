#include "simulator/model/converter.h"

#include <algorithm>
#include <bit>

namespace sim {
namespace {

struct Chunk {
    std::uint8_t read;
    std::uint8_t write;
    std::size_t first;
    std::size_t last;
};

constexpr std::array<Chunk, 9> kChunks{{
    {0x00, 0x04, 0, 31},
    {0x08, 0x0C, 32, 63},
    {0x10, 0x14, 64, 95},
    {0x18, 0x1C, 96, 119},
    {0x20, 0x24, 120, 143},
    {0x28, 0x2C, 144, 159},
    {0x30, 0x34, 160, 179},
    {0x38, 0x3C, 180, 211},
    {0x39, 0x3D, 212, 231},
}};

Bytes BigEndian(float value, std::size_t size = 4)
{
    const auto bytes = std::bit_cast<std::array<std::uint8_t, 4>>(value);
    return {bytes.rbegin(), bytes.rbegin() + static_cast<int>(size)};
}

Bytes Text(std::string_view text)
{
    return {text.begin(), text.end()};
}

bool HasModule(const Settings& settings, int module)
{
    return module != 0 && (settings.modules >> module & 1) != 0;
}

} // namespace

Converter::Converter()
{
    // Bytes without a meaning hold their address, so that a shifted chunk shows.
    for (std::size_t address = 0; address < m_parameters.size(); ++address) {
        m_parameters[address] = address;
    }
    const std::vector<std::pair<int, Bytes>> values = {
        {0, BigEndian(50.0F)},
        {4, BigEndian(4.25F)},
        {8, BigEndian(36.0F)},
        {12, BigEndian(6.25F)},
        {16, BigEndian(28800.0F)},
        {20, {0, 30, 4, 20, 5}},
        {32, {0x04, 0x10, 0}},
        {40, Text("barrel")},
        {48, Text("shift")},
        {56, Text("FT-101  ")},
        {228, {0x20, 0x26, 0x04, 0x17}},
    };
    for (const auto& [address, bytes] : values) {
        std::ranges::copy(bytes, m_parameters.begin() + address);
    }
    std::ranges::copy(BigEndian(12345.5F), m_totals.begin());
    std::ranges::copy(BigEndian(67.25F), m_totals.begin() + 7);
}

Converter::Reaction Converter::Handle(View frame, const Settings& settings)
{
    const std::optional<Bytes> request = UnsealCommand(frame);
    if (!request) {
        return {};
    }
    if (request == Bytes{0x07, 0x43, 0x43} || request == Bytes{0x00, 0x42}) {
        return {.response = std::nullopt, .restarts = true};
    }

    const std::uint8_t header = request->front();
    std::optional<Bytes> data;
    if (header == 0x83 && HasModule(settings, 3)) {
        data = HandleTotals(*request);
    } else if (request == Bytes{header, static_cast<std::uint8_t>(0x40 + 8 * header), 0x10}) {
        if (header <= 7 && HasModule(settings, header)) {
            data = Text("\x10MOD" + std::to_string(header) + " V1.00");
        }
    } else {
        data = HandleParameters(*request);
    }
    if (!data) {
        return {};
    }
    Bytes response{header, settings.repeatsCommandByte ? (*request)[1] : std::uint8_t{0xFF}};
    Append(response, *data);
    return {.response = response};
}

std::optional<Bytes> Converter::HandleParameters(View request)
{
    for (const Chunk& chunk : kChunks) {
        const auto stored = std::span(m_parameters).subspan(chunk.first, chunk.last - chunk.first + 1);
        if (std::ranges::equal(request, Bytes{0x07, chunk.read})) {
            return Bytes(stored.begin(), stored.end());
        }
        if (request[0] == 0x00 && request[1] == chunk.write && request.size() == 2 + stored.size()) {
            std::ranges::copy(request.subspan(2), stored.begin());
        }
    }
    return std::nullopt;
}

std::optional<Bytes> Converter::HandleTotals(View request)
{
    if (std::ranges::equal(request, Bytes{0x83, 0x59, 0x64})) {
        Bytes data{0x64};
        Append(data, m_totals);
        return data;
    }
    if (request.size() == 3 + m_totals.size() && request[1] == 0x59 && request[2] == 0x65) {
        std::ranges::copy(request.subspan(3), m_totals.begin());
    }
    return std::nullopt;
}

std::vector<Bytes> Converter::NextFrames(const Settings& settings)
{
    constexpr std::array<float, 8> kRipple{0, 1, 2, 1, 0, -1, -2, -1};
    const float ripple = kRipple[m_measurements % kRipple.size()];

    for (int tried = 0; tried < 8; ++tried) {
        m_module = (m_module + 1) % 8;
        if (HasModule(settings, m_module)) {
            break;
        }
    }
    const auto module = static_cast<std::uint8_t>(m_module);

    Bytes measurement{static_cast<std::uint8_t>(0x28 + module)};
    Append(measurement, BigEndian(20 + ripple / 4, 3));
    Append(measurement, BigEndian(20 + ripple / 16, 3));
    measurement.push_back(m_measurements++ % 256);
    if (!HasModule(settings, module)) {
        return {measurement};
    }
    const std::uint8_t alarm = module == 3 && settings.displayAlarm ? 1 : 0;
    return {measurement, {0x18, module, 0, alarm, 0, static_cast<std::uint8_t>(0xA0 + module)}};
}

} // namespace sim
