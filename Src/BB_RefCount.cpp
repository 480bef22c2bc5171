#include "Src/BB_RefCount.h"

void BB_RefCount::AddRef()
{
    const BB_Guard guard(m_countMutex);
    ++m_count;
}

void BB_RefCount::Release()
{
    m_countMutex.Lock();
    const bool wasLast = --m_count == 0;
    m_countMutex.Unlock();
    if (wasLast) {
        delete this;
    }
}

bool BB_RefCount::AddRefIfAlive()
{
    const BB_Guard guard(m_countMutex);
    if (m_count <= 0) {
        return false;
    }
    ++m_count;
    return true;
}
