#include "novram_manager/items/item.h"

#include "novram_manager/text/trace_files.h"

namespace novram {

void Item::SetPosition(int pos)
{
    m_config.pos = pos;
    m_config.enabled = true;
    SettingsFile.Write("[%s] pos = %d\n", m_name.c_str(), pos);
}

void Item::SetLen(int len)
{
    m_config.len = len;
    m_config.rangeEnd = len;
}

void Item::SetDiv(int div)
{
    m_config.div = div;
    m_config.rangeEnd /= div;
}

void Item::SetMul(int mul)
{
    m_config.mul = mul;
    m_config.rangeEnd = WrappingProduct(m_config.rangeEnd, mul);
}

void Item::GetRange(int& begin, int& end) const
{
    begin = m_config.rangeBegin;
    end = m_config.rangeEnd;
}

void Item::Decode(const MemoryImage& image)
{
    if (IsEnabled()) {
        DecodeValue(image);
    }
}

int Item::WrappingProduct(int a, int b)
{
    return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}

} // namespace novram
