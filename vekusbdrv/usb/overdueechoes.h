#pragma once

#include "vekusbdrv/frames/bytebuffer.h"

#include <algorithm>
#include <vector>

/// Remembers the requests whose echoes did not come in time.
///
/// All converter commands share one group and command byte. An echo that is late, not lost, would
/// therefore confirm whichever command is running, and the response behind it would pass for that
/// command's: a chunk of parameters in the wrong place, or never written, under a result of success.
///
/// Nothing is demanded of a good echo. Only one that repeats, byte for byte, another request that is
/// still owed an echo is known to be late.
class COverdueEchoes {
public:
    /// A new request goes out.
    void Expect(ByteSpan payload) { m_current.assign(payload.begin(), payload.end()); }

    bool IsLate(ByteSpan echoed) const { return !std::ranges::equal(echoed, m_current) && IsOverdue(echoed); }

    /// Frames keep their order, so an echo that can only be the latest request's settles all before it.
    void NoteCame()
    {
        if (!IsOverdue(m_current)) {
            m_overdue.clear();
        }
    }

    void NoteMissed()
    {
        if (!m_current.empty() && !IsOverdue(m_current)) {
            m_overdue.push_back(m_current);
        }
    }

private:
    bool IsOverdue(ByteSpan payload) const
    {
        return std::ranges::any_of(m_overdue,
                                   [&](ByteSpan owed) { return std::ranges::equal(owed, payload); });
    }

    std::vector<std::uint8_t> m_current;
    std::vector<std::vector<std::uint8_t>> m_overdue;
};
