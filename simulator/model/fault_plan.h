#pragma once

#include "simulator/model/controls.h"

#include <optional>
#include <random>
#include <vector>

namespace sim {

/// Decides what goes wrong, by order or by chance.
class FaultPlan {
public:
    explicit FaultPlan(std::uint32_t seed) : m_random(seed) {}

    void Add(const Fault& fault) { m_faults.push_back(fault); }

    /// Asked once for each thing of this kind that passes.
    std::optional<Fault> Next(Target target);
    /// The same for converter commands and their replies, which a bad link also harms.
    std::optional<Fault> NextOnLink(Target target, const Settings& settings);

private:
    std::vector<Fault> m_faults;
    std::mt19937 m_random;
};

} // namespace sim
