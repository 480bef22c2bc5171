#include "vekusbdrv/frames/bytebuffer.h"

#include <algorithm>
#include <new>
#include <string_view>

bool CByteBuffer::Alloc(int size)
{
    Free();
    if (size >= 0) {
        m_data.reset(new (std::nothrow) std::uint8_t[size]());
    }
    m_capacity = m_data ? size : 0;
    return m_data != nullptr;
}

void CByteBuffer::Free()
{
    m_data.reset();
    m_capacity = 0;
    m_length = 0;
}

bool CByteBuffer::SetAt(int pos, std::uint8_t value)
{
    if (!IsInUse(pos)) {
        return false;
    }
    m_data[pos] = value;
    return true;
}

int CByteBuffer::Sum(int from, int to) const
{
    if (to >= m_length) {
        return 0;
    }
    int sum = 0;
    for (int pos = std::max(from, 0); pos <= to; ++pos) {
        sum += m_data[pos];
    }
    return sum;
}

bool CByteBuffer::Insert(ByteSpan bytes, int pos, int kept)
{
    if (!m_data || bytes.size() > static_cast<std::size_t>(m_capacity - kept)) {
        return false;
    }
    m_length = kept + static_cast<int>(bytes.size());
    std::copy_backward(m_data.get() + pos, m_data.get() + kept, m_data.get() + m_length);
    std::ranges::copy(bytes, m_data.get() + pos);
    return true;
}

std::string CByteBuffer::ToHex(ByteSpan bytes)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += {kDigits[byte >> 4], kDigits[byte & 0x0F], ' '};
    }
    return text;
}
