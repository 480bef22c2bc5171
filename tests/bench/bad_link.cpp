// Moves parameter blocks over a link that loses, damages, delays and repeats frames. It links the driver
// core and the simulator, since the released DLL has no way to shorten its five-second frame wait.
#include "simulator/in_process/attached_device.h"
#include "tests/bench/figures.h"
#include "tests/support/basics.h"
#include "tests/support/log_spies.h"
#include "vekusbdrv/core/vekmain.h"

#include <algorithm>
#include <random>

namespace {

constexpr int kOperations = 2000;
constexpr DWORD kFrameWaitMs = 20;

/// Most of its delays outlast the frame wait, and some outlast all three tries.
constexpr sim::Settings kBadLink{
    .repeatsCommandByte = false, .mishapsPerThousand = 50, .longestDelayMs = 4 * kFrameWaitMs, .seed = 232};

} // namespace

int main()
{
    support::DeleteLogSettings();
    sim::AttachedDevice simulated(kBadLink);
    CVekMain core;
    if (core.Connect(CVekMain::Mode::Normal) != DrvResult::SUCCES) {
        std::puts("Cannot connect.");
        return 1;
    }
    core.GetTranceiver()->SetFrameWait(kFrameWaitMs);

    std::mt19937 random(kBadLink.seed);
    int succeeded = 0;
    int wrong = 0;
    const double seconds = bench::SecondsFor([&] {
        for (int operation = 0; operation < kOperations; ++operation) {
            support::Eventually([&] { return (core.GetCommInfo() & COMM_LOST) == 0; });
            sim::Parameters block;
            std::ranges::generate(block, std::ref(random));
            if ((random() % 2 == 0 ? core.ReadGPara(block) : core.WriteGPara(block)) == DrvResult::SUCCES) {
                ++succeeded;
                wrong += block != simulated.Inspect().parameters ? 1 : 0;
            }
        }
    });

    std::printf("%d block reads and writes over a link that harms %u frames in a thousand (%.0f s)\n"
                "  %d succeeded and %d failed, with %d failed tries; %d succeeded with a wrong block\n",
                kOperations, kBadLink.mishapsPerThousand, seconds, succeeded, kOperations - succeeded,
                core.GetRetryCount(), wrong);
    return bench::Verdict(wrong == 0 && succeeded > 0, "never success with a wrong block") ? 0 : 1;
}
