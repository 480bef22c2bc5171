#pragma once

#include "vekusbdrv/frames/bytebuffer.h"

#include <algorithm>
#include <vector>

/// The payloads of the last few different requests, by which a late or repeated echo is recognised.
class CRecentRequests {
public:
    /// The request that now goes out.
    void Add(ByteSpan payload)
    {
        Payload latest(payload.begin(), payload.end());
        std::erase(m_payloads, latest);
        if (m_payloads.size() == kKept) {
            m_payloads.erase(m_payloads.begin());
        }
        m_payloads.push_back(std::move(latest));
    }

    /// Whether an echo repeats, byte for byte, another request than the latest. An empty one repeats none.
    bool IsEarlier(ByteSpan echoed) const
    {
        const auto isEchoed = [&](ByteSpan payload) { return std::ranges::equal(payload, echoed); };
        return !echoed.empty() && std::ranges::any_of(m_payloads, isEchoed) && !isEchoed(m_payloads.back());
    }

private:
    using Payload = std::vector<std::uint8_t>;

    /// Enough for three transfers of the parameter block.
    static constexpr std::size_t kKept = 32;

    std::vector<Payload> m_payloads; ///< The oldest first.
};
