#include "novram_manager/items/value_items.h"

#include "novram_manager/text/message_box.h"
#include "novram_manager/text/text_routines.h"

#include <span>

namespace novram {
namespace {

struct ValueType {
    const char* name;
    int longest;
};

constexpr ValueType kFloat{"float", 4};
constexpr ValueType kInteger{"integer", 4};
constexpr ValueType kString{"string", MemorySize};
constexpr ValueType kBcd{"BCD string", MemorySize};

constexpr std::uint8_t kFirstPrintable = ' ';

/// The item's own bytes. When it does not fit, tells the user and gives none.
template <class Image>
auto BytesOf(Image& image, int pos, int len, const ValueType& type)
{
    if (!InRange(len, 1, type.longest) || !InRange(pos, 0, MemorySize - len)) {
        ShowError("error", std::string("map of ") + type.name + " is out of range");
        pos = 0;
        len = 0;
    }
    return std::span(image).subspan(pos, len);
}

std::uint32_t ReadBigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint32_t word = 0;
    for (const std::uint8_t byte : bytes) {
        word = word << 8 | byte;
    }
    return word;
}

void WriteBigEndian(std::uint32_t word, std::span<std::uint8_t> bytes)
{
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, word >>= 8) {
        *byte = static_cast<std::uint8_t>(word);
    }
}

} // namespace

void FloatItem::ResetValue()
{
    m_config.len = kFloat.longest;
    m_pattern = 0;
}

void FloatItem::DecodeValue(const MemoryImage& image)
{
    m_pattern = ReadBigEndian(BytesOf(image, m_config.pos, m_config.len, kFloat));
}

void FloatItem::Code(MemoryImage& image)
{
    WriteBigEndian(m_pattern, BytesOf(image, m_config.pos, m_config.len, kFloat));
}

void IntItem::ResetValue()
{
    m_value = 0;
    m_config.rangeEnd = UINT8_MAX;
}

void IntItem::SetLen(int len)
{
    m_config.len = len;
    m_config.rangeEnd = len == 1 ? UINT8_MAX : UINT16_MAX;
}

void IntItem::DecodeValue(const MemoryImage& image)
{
    m_value = static_cast<int>(ReadBigEndian(BytesOf(image, m_config.pos, m_config.len, kInteger)));
    if (m_config.mul < m_config.div) {
        m_value /= m_config.div;
    } else if (m_config.mul > m_config.div) {
        m_value = WrappingProduct(m_value, m_config.mul);
    }
}

void IntItem::Code(MemoryImage& image)
{
    int raw = m_value;
    if (m_config.mul < m_config.div) {
        raw = WrappingProduct(raw, m_config.div);
    } else if (m_config.mul > m_config.div) {
        raw /= m_config.mul;
    }
    WriteBigEndian(raw, BytesOf(image, m_config.pos, m_config.len, kInteger));
}

void StringItem::DecodeValue(const MemoryImage& image)
{
    const auto bytes = BytesOf(image, m_config.pos, m_config.len, kString);
    if (bytes.empty()) {
        return;
    }
    m_value.assign(bytes.begin(), bytes.end());
    std::erase_if(m_value, [](std::uint8_t character) { return character < kFirstPrintable; });
}

void StringItem::Code(MemoryImage& image)
{
    const auto bytes = BytesOf(image, m_config.pos, m_config.len, kString);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto character = static_cast<std::uint8_t>(i < m_value.size() ? m_value[i] : ' ');
        if (character >= kFirstPrintable) {
            bytes[i] = character;
        }
    }
}

void BcdItem::DecodeValue(const MemoryImage& image)
{
    const auto bytes = BytesOf(image, m_config.pos, m_config.len, kBcd);
    if (bytes.empty()) {
        return;
    }
    m_digits.clear();
    for (const std::uint8_t byte : bytes) {
        for (const int nibble : {byte >> 4, byte & 0x0F}) {
            m_digits += static_cast<char>('0' + nibble % 10);
        }
    }
}

void BcdItem::Code(MemoryImage& image)
{
    const auto digit = [this](std::size_t i) {
        return i < m_digits.size() && InRange(m_digits[i], '0', '9') ? m_digits[i] - '0' : 0;
    };
    const auto bytes = BytesOf(image, m_config.pos, m_config.len, kBcd);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(digit(2 * i) << 4 | digit(2 * i + 1));
    }
}

} // namespace novram
