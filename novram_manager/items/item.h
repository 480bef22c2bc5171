#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace novram {

inline constexpr int MemorySize = 232;

/// The converter's non-volatile memory.
using MemoryImage = std::array<std::uint8_t, MemorySize>;

/// One converter parameter: where the configuration placed it, and its value as the client sees it.
/// An item reads and writes only its own bytes of the image.
class Item {
public:
    explicit Item(std::string_view name) : m_name(name) {}
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    virtual ~Item() = default;

    const std::string& GetName() const { return m_name; }
    bool NameEquals(std::string_view name) const { return m_name == name; }

    /// A configuration load calls both, in this order.
    void ResetConfig() { m_config = {}; }
    virtual void ResetValue() = 0;

    /// Places the item at an address of the image, and so enables it.
    void SetPosition(int pos);
    int GetPosition() const { return m_config.pos; }
    bool IsEnabled() const { return m_config.enabled; }

    /// SetLen sets the end of the range and the other two scale it, so their order matters.
    virtual void SetLen(int len);
    void SetDiv(int div); ///< Above 0.
    void SetMul(int mul); ///< 0 or above.
    void GetRange(int& begin, int& end) const;

    void SetTip(std::string_view tip) { m_config.tip = tip; }
    const std::string& GetTip() const { return m_config.tip; }

    /// Takes the value from the image; does nothing unless the item is enabled.
    void Decode(const MemoryImage& image);
    /// Puts the value into the image.
    virtual void Code(MemoryImage& image) = 0;

protected:
    struct Config {
        bool enabled = false;
        int pos = 0;
        int len = 1;
        int div = 1;
        int mul = 1;
        int rangeBegin = 0;
        int rangeEnd = 1;
        std::string tip;
    };

    /// The low 32 bits of the product.
    static int WrappingProduct(int a, int b);

    Config m_config;

private:
    virtual void DecodeValue(const MemoryImage& image) = 0;

    std::string m_name;
};

} // namespace novram
