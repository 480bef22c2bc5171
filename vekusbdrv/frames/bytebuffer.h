#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

using ByteSpan = std::span<const std::uint8_t>;

/// Bytes in storage of a fixed capacity. A write that does not fit fails and changes nothing; a read
/// outside the bytes in use gives 0 or null.
class CByteBuffer {
public:
    /// Fresh, zeroed storage with no byte in use. After a failure there is no storage.
    bool Alloc(int size);
    void Free();

    int GetLength() const { return m_length; }
    const std::uint8_t* GetData() const { return m_data.get(); }
    /// The bytes in use.
    ByteSpan GetBytes() const { return {m_data.get(), static_cast<std::size_t>(m_length)}; }

    std::uint8_t GetAt(int pos) const { return IsInUse(pos) ? m_data[pos] : 0; }
    const std::uint8_t* GetPtr(int pos) const { return IsInUse(pos) ? &m_data[pos] : nullptr; }
    bool SetAt(int pos, std::uint8_t value);

    /// Of the bytes `from` to `to`, both included; 0 when `to` lies beyond the last.
    int Sum(int from, int to) const;

    bool Set(ByteSpan bytes) { return Insert(bytes, 0, 0); }
    bool Append(ByteSpan bytes) { return Insert(bytes, m_length, m_length); }
    bool Prepend(ByteSpan bytes) { return Insert(bytes, 0, m_length); }
    bool CopyFrom(const CByteBuffer& source) { return Set(source.GetBytes()); }

    /// Such as "0A FF ", with a blank after every byte.
    static std::string ToHex(ByteSpan bytes);
    std::string ToHex() const { return ToHex(GetBytes()); }

protected:
    int GetCapacity() const { return m_capacity; }

private:
    bool IsInUse(int pos) const { return pos >= 0 && pos < m_length; }
    /// Keeps the first `kept` bytes and inserts the new ones among them at `pos`.
    bool Insert(ByteSpan bytes, int pos, int kept);

    int m_capacity = 0;
    int m_length = 0;
    std::unique_ptr<std::uint8_t[]> m_data;
};
