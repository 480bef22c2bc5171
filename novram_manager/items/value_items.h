#pragma once

#include "novram_manager/items/item.h"

#include <bit>

// An item that does not fit the image shows a message box whenever it is coded or decoded, and
// writes nothing.
namespace novram {

/// IEEE 754 single precision, big-endian. A `len` below 4 holds the low-order bytes only.
class FloatItem final : public Item {
public:
    explicit FloatItem(std::string_view name) : Item(name) { FloatItem::ResetValue(); }

    void ResetValue() override;
    void SetValue(float value) { m_pattern = std::bit_cast<std::uint32_t>(value); }
    float GetValue() const { return std::bit_cast<float>(m_pattern); }
    void Code(MemoryImage& image) override;

private:
    void DecodeValue(const MemoryImage& image) override;

    /// Kept as bits: the x87 unit changes some NaNs, and an image must code back as it was read.
    std::uint32_t m_pattern = 0;
};

/// A big-endian integer, scaled by whichever of `mul` and `div` is larger.
class IntItem final : public Item {
public:
    explicit IntItem(std::string_view name) : Item(name) { IntItem::ResetValue(); }

    void ResetValue() override;
    void SetLen(int len) override;
    void SetValue(int value) { m_value = value; }
    int GetValue() const { return m_value; }
    void Code(MemoryImage& image) override;

private:
    void DecodeValue(const MemoryImage& image) override;

    int m_value = 0;
};

/// One byte a character, filled with spaces. Control characters pass in neither direction.
class StringItem final : public Item {
public:
    using Item::Item;

    void ResetValue() override { m_value.clear(); }
    void SetValue(std::string_view value) { m_value = value; }
    const std::string& GetValue() const { return m_value; }
    void Code(MemoryImage& image) override;

private:
    void DecodeValue(const MemoryImage& image) override;

    std::string m_value;
};

/// Two decimal digits a byte, high nibble first.
class BcdItem final : public Item {
public:
    using Item::Item;

    void ResetValue() override { m_digits.clear(); }
    void SetValue(std::string_view digits) { m_digits = digits; }
    const std::string& GetValue() const { return m_digits; }
    void Code(MemoryImage& image) override;

private:
    void DecodeValue(const MemoryImage& image) override;

    std::string m_digits;
};

} // namespace novram
