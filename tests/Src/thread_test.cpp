#include "Src/BB_Exception.h"
#include "Src/BB_Thread.h"
#include "tests/support/logging_test.h"

using namespace support;
using testing::ElementsAre;

using Thread = LoggingTest;

namespace {

/// Each pass sleeps for as many milliseconds as the start argument says.
class Sleeper final : public BB_Thread {
public:
    Sleeper() : BB_Thread("Sleeper", THREAD_PRIORITY_HIGHEST) {}

    std::atomic<int> starts = 0;
    std::atomic<int> passes = 0;
    std::atomic<int> exits = 0;
    std::atomic<int> priority = 0;

private:
    void OnStart() override
    {
        priority = GetThreadPriority(GetCurrentThread());
        ++starts;
    }
    void Execute(int argument) override
    {
        ++passes;
        Sleep(argument);
    }
    void OnExit() override { ++exits; }
};

} // namespace

TEST_F(Thread, RunsPassesUntilStoppedAndIgnoresASecondStart)
{
    Sleeper sleeper;
    sleeper.Stop(-1);
    sleeper.Start(1);
    sleeper.Start(100'000);
    EXPECT_TRUE(Eventually([&] { return sleeper.passes > 3; }));
    sleeper.Stop(-1);

    EXPECT_EQ(sleeper.starts, 1);
    EXPECT_EQ(sleeper.exits, 1);
    EXPECT_EQ(sleeper.priority, THREAD_PRIORITY_HIGHEST);
    EXPECT_THAT(LogMessages(),
                ElementsAre(testing::_, "Thread 'Sleeper' is started.", "Thread 'Sleeper' exits."));
}

TEST_F(Thread, IsTerminatedWhenItOutlastsTheLimitAndCanStartAgain)
{
    Sleeper sleeper;
    sleeper.Start(100'000);
    ASSERT_TRUE(Eventually([&] { return sleeper.passes == 1; }));
    sleeper.Stop(20);
    EXPECT_EQ(sleeper.exits, 0);
    EXPECT_THAT(LogMessages(),
                ElementsAre(testing::_, testing::_,
                            "Exception failure: Time out when waiting for the thread to finish (Sleeper).",
                            "Stop thread 'Sleeper' fails."));
    {
        const NoNewThreads refusing;
        EXPECT_THROW(sleeper.Start(1), BB_Exception);
        EXPECT_EQ(LogMessages().back(), "Exception failure: Can't create thread.");
    }
    sleeper.Start(1);
    sleeper.Stop(-1);
    EXPECT_EQ(sleeper.exits, 1);
}
