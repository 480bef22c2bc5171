#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

/// Status bits that the receive thread and the client's thread share, and whose changes are logged.
class CStatusByte {
public:
    explicit CStatusByte(std::uint8_t initial = 0) : m_bits(initial), m_lastLogged(initial) {}

    std::uint8_t Get() const { return m_bits; }
    void Assign(std::uint8_t bits) { m_bits = bits; }
    void SetBits(std::uint8_t mask) { m_bits |= mask; }
    void ClearBits(std::uint8_t mask) { m_bits &= static_cast<std::uint8_t>(~mask); }

    /// The byte as eight binary digits, if it differs from what the last call saw.
    std::optional<std::string> TakeChange()
    {
        const std::uint8_t bits = m_bits;
        if (m_lastLogged.exchange(bits) == bits) {
            return std::nullopt;
        }
        return std::bitset<8>(bits).to_string();
    }

private:
    std::atomic<std::uint8_t> m_bits;
    std::atomic<std::uint8_t> m_lastLogged;
};
