#include "simulator/model/fault_plan.h"

namespace sim {

std::optional<Fault> FaultPlan::Next(Target target)
{
    std::optional<Fault> due;
    for (Fault& fault : m_faults) {
        if (fault.target == target && fault.skip-- <= 0 && fault.times-- > 0) {
            due = fault;
        }
    }
    return due;
}

std::optional<Fault> FaultPlan::NextOnLink(Target target, const Settings& settings)
{
    if (const auto ordered = Next(target); ordered || m_random() % 1000 >= settings.mishapsPerThousand) {
        return ordered;
    }
    std::vector<Mishap> choices{Mishap::Lose, Mishap::Replay};
    if (target != Target::Request) {
        choices.insert(choices.end(), {Mishap::DamagePacket, Mishap::Delay, Mishap::Delay});
    }
    if (target == Target::Response) {
        choices.insert(choices.end(), {Mishap::WrongChecksum, Mishap::WrongLengthByte});
    }
    return Fault{.target = target,
                 .mishap = choices[m_random() % choices.size()],
                 .amount = static_cast<int>(m_random() % (settings.longestDelayMs + 1))};
}

} // namespace sim
