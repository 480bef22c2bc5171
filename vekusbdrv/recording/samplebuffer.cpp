#include "vekusbdrv/recording/samplebuffer.h"

#include "Src/BB_Log.h"

#include <algorithm>

namespace {

/// None when that many cannot be had.
std::vector<CSample> AllocateSamples(int n)
{
    try {
        return std::vector<CSample>(std::max(n, 0));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

BufferStatus CSampleBuffer::Init(int n)
{
    if (n == m_capacity) {
        BB_LOG(SEVERITY_DEFAULT, LOGMASK_BUFFER, "VekUsbDrv buffer already initialised for %d elements.", n);
        return BUF_OK;
    }

    const BB_Guard guard(*this);
    ResetCounters();
    // The old slots go first: a 32-bit process may not have room for both.
    m_samples = std::vector<CSample>();
    m_samples = AllocateSamples(n);
    m_capacity = static_cast<int>(m_samples.size());
    if (m_samples.empty()) {
        BB_LOG(SEVERITY_SEVERE, LOGMASK_ERROR, "*** Init VekUsbDrv buffer(%i) - FAILED ***", n);
        return BUF_NOT_INIT;
    }
    BB_LOG(SEVERITY_DEFAULT, LOGMASK_BUFFER,
           "Initialisation of VekUsbDrv buffer succeeded ( Size = %d elements ). Reserved %i bytes.", n,
           static_cast<int>(n * sizeof(CSample)));
    return BUF_OK;
}

void CSampleBuffer::Clear()
{
    const BB_Guard guard(*this);
    std::ranges::fill(m_samples, CSample());
    ResetCounters();
}

void CSampleBuffer::ResetCounters()
{
    m_writeIndex = 0;
    m_readIndex = 0;
    m_unreadCount = 0;
    m_totalCount = 0;
}

bool CSampleBuffer::Accept(const CSample& sample) const
{
    const int filter = m_filter;
    return filter == FILTER_EVERY_FRAME || (filter == FILTER_MEASUREMENTS && sample.valid);
}

BufferStatus CSampleBuffer::Add(const CSample& sample)
{
    if (!Accept(sample)) {
        return BUF_REJECTED;
    }
    const BB_Guard guard(*this);
    if (!m_enabled || m_samples.empty()) {
        return BUF_REJECTED;
    }
    switch (m_mode) {
    case LINEAR: return AddLinear(sample);
    case CYCLIC: return AddCyclic(sample);
    default: return BUF_REJECTED;
    }
}

BufferStatus CSampleBuffer::AddLinear(const CSample& sample)
{
    if (m_writeIndex == m_capacity) {
        m_enabled = false;
        BB_LOG_ERROR("ERROR : Buffer full");
        return BUF_FULL;
    }
    Store(sample);
    ++m_unreadCount;
    return BUF_STORED;
}

BufferStatus CSampleBuffer::AddCyclic(const CSample& sample)
{
    m_writeIndex = m_writeIndex % m_capacity;
    Store(sample);
    if (m_unreadCount >= m_capacity) {
        // The oldest unread sample has just been overwritten: give nothing rather than a series with a gap.
        m_enabled = false;
        m_unreadCount = 0;
        BB_LOG_ERROR("ERROR : FIFO overrun, buffer disabled");
        return BUF_FULL;
    }
    ++m_unreadCount;
    return BUF_STORED;
}

void CSampleBuffer::Store(const CSample& sample)
{
    m_samples[m_writeIndex] = sample;
    ++m_writeIndex;
    ++m_totalCount;
}

CSample CSampleBuffer::ReadNext()
{
    const BB_Guard guard(*this);
    const int mode = m_mode;
    const bool available =
        m_unreadCount > 0 && (mode == CYCLIC || (mode == LINEAR && m_readIndex < m_writeIndex));
    if (!available) {
        return {};
    }
    const int slot = m_readIndex % m_capacity;
    m_readIndex = slot + 1;
    --m_unreadCount;
    return m_samples[slot];
}

CSample CSampleBuffer::GetAt(int index) const
{
    CSample sample;
    CopySlots(index, {&sample, 1});
    return sample;
}

std::span<const CSample> CSampleBuffer::CopySlots(int first, std::span<CSample> target) const
{
    const BB_Guard guard(*this);
    if (first < 0 || first >= m_capacity) {
        return {};
    }
    const std::size_t count = std::min(target.size(), m_samples.size() - first);
    std::copy_n(m_samples.begin() + first, count, target.begin());
    return target.first(count);
}
