#pragma once

#include "Src/BB_ThreadSafe.h"
#include "vekusbdrv/recording/sample.h"

#include <atomic>
#include <vector>

/// Hosts may set any other number; nothing is then stored or read.
enum BufferMode : int {
    LINEAR = 0, ///< The slots are filled once.
    CYCLIC = 1, ///< A ring that is read as a queue.
};

enum BufferFilter : int {
    FILTER_MEASUREMENTS = 0,
    FILTER_EVERY_FRAME = 1,
};

enum BufferStatus : int {
    BUF_OK = 0,
    BUF_STORED = 1,
    BUF_FULL = 2, ///< Full or overrun; recording has been switched off.
    BUF_REJECTED = 3,
    BUF_NOT_INIT = 4,
};

/// The recorded samples. The receive thread adds them while the client's thread reads; the slots and
/// the counters change only under the mutex, and the getters need none.
class CSampleBuffer : public BB_ThreadSafe {
public:
    /// Another size than the present one empties the buffer; a failure leaves it without slots.
    BufferStatus Init(int n);
    /// Mode, filter and the recording flag stay.
    void Clear();

    /// Whether it has slots, and a mode that fills them.
    bool CanStore() const { return m_capacity > 0 && (m_mode == LINEAR || m_mode == CYCLIC); }
    BufferStatus Add(const CSample& sample);

    /// The oldest unread sample, or an empty one.
    CSample ReadNext();
    /// Any slot, written or not; an empty sample for an index outside the buffer.
    CSample GetAt(int index) const;
    /// Copies consecutive slots under one lock, and gives those of them that exist.
    std::span<const CSample> CopySlots(int first, std::span<CSample> target) const;

    void Enable(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    void SetFilter(int filter) { m_filter = filter; }
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

    int GetSize() const { return m_capacity; }
    int GetWriteIndex() const { return m_writeIndex; }
    int GetReadIndex() const { return m_readIndex; }
    int GetUnreadCount() const { return m_unreadCount; }
    int GetTotalCount() const { return m_totalCount; }

private:
    bool Accept(const CSample& sample) const;
    BufferStatus AddLinear(const CSample& sample);
    BufferStatus AddCyclic(const CSample& sample);
    void Store(const CSample& sample);
    void ResetCounters();

    std::vector<CSample> m_samples;
    std::atomic<int> m_capacity = 0;
    // In a ring, both indexes rest at the capacity and wrap only when they are next used.
    std::atomic<int> m_writeIndex = 0;
    std::atomic<int> m_readIndex = 0;
    std::atomic<int> m_unreadCount = 0;
    std::atomic<int> m_totalCount = 0;
    std::atomic<int> m_mode = LINEAR;
    std::atomic<int> m_filter = FILTER_MEASUREMENTS;
    std::atomic<bool> m_enabled = false;
};
