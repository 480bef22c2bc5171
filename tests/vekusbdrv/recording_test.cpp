#include "simulator/model/wire.h"
#include "tests/support/logging_test.h"
#include "tests/vekusbdrv/frame_builders.h"
#include "vekusbdrv/recording/recordanalysis.h"
#include "vekusbdrv/status/moduleinfo.h"

#include <numeric>
#include <random>
#include <thread>

using namespace support;
using testing::ElementsAre;

namespace {

class Recording : public LoggingTest {
protected:
    void Prepare(int size, int mode)
    {
        ASSERT_EQ(buffer.Init(size), BUF_OK);
        buffer.SetMode(mode);
        buffer.Enable(true);
    }

    BufferStatus Add(float value)
    {
        CSample sample;
        sample.valid = true;
        sample.flowAdc = value;
        sample.flowTau = -value;
        sample.timeStamp = value * 10;
        return buffer.Add(sample);
    }

    std::vector<float> Drain()
    {
        std::vector<float> values;
        for (CSample sample = buffer.ReadNext(); sample.valid; sample = buffer.ReadNext()) {
            values.push_back(sample.flowAdc);
        }
        return values;
    }

    /// N, Min, Max, Avg, Std
    std::tuple<int, float, float, float, float> Calc(int start, int count, FlowValue which = FlowValue::Adc)
    {
        const CalcResult result = CRecordAnalysis(buffer).Calc(start, count, which);
        return {result.N, result.Min, result.Max, result.Avg, result.Std};
    }

    CSampleBuffer buffer;
};

} // namespace

TEST_F(Recording, ALinearBufferFillsOnceAndSwitchesItselfOff)
{
    Prepare(3, LINEAR);
    EXPECT_EQ(buffer.Add(CSample()), BUF_REJECTED);
    EXPECT_THAT((std::array{Add(1), Add(2), Add(3), Add(4), Add(5)}),
                ElementsAre(BUF_STORED, BUF_STORED, BUF_STORED, BUF_FULL, BUF_REJECTED));
    EXPECT_EQ(LogMessages().back(), "ERROR : Buffer full");
    EXPECT_THAT(Drain(), ElementsAre(1, 2, 3));
    EXPECT_FALSE(buffer.GetAt(-1).valid || buffer.GetAt(3).valid);
}

TEST_F(Recording, AFullRingGivesAllItsSamplesAndAnOverrunNone)
{
    Prepare(3, CYCLIC);
    Add(1);
    buffer.ReadNext();
    for (const float value : {2.0F, 3.0F, 4.0F}) {
        EXPECT_EQ(Add(value), BUF_STORED);
    }
    EXPECT_THAT(Drain(), ElementsAre(2, 3, 4));

    EXPECT_THAT((std::array{Add(5), Add(6), Add(7), Add(8), Add(9)}),
                ElementsAre(BUF_STORED, BUF_STORED, BUF_STORED, BUF_FULL, BUF_REJECTED));
    EXPECT_EQ(LogMessages().back(), "ERROR : FIFO overrun, buffer disabled");
    EXPECT_THAT(Drain(), ElementsAre());
    EXPECT_EQ(buffer.GetTotalCount(), 8);
}

TEST_F(Recording, AnotherSizeStartsAfreshAndAnImpossibleOneLeavesNoSlots)
{
    Prepare(3, LINEAR);
    Add(1);
    Add(2);
    buffer.ReadNext();
    buffer.Init(3);
    EXPECT_EQ(LogMessages().back(), "VekUsbDrv buffer already initialised for 3 elements.");
    EXPECT_EQ(buffer.GetUnreadCount(), 1);

    buffer.Init(2);
    Add(7);
    EXPECT_EQ(buffer.GetTotalCount(), 1);
    EXPECT_THAT(Drain(), ElementsAre(7));

    for (const int size : {0, -1, 22'000'000, 48'806'447, INT_MAX}) {
        buffer.Init(2);
        EXPECT_EQ(buffer.Init(size), BUF_NOT_INIT);
        EXPECT_EQ(LogMessages().back(),
                  "*** Init VekUsbDrv buffer(" + std::to_string(size) + ") - FAILED ***");
        EXPECT_EQ(Add(1), BUF_REJECTED);
        EXPECT_EQ(buffer.GetSize(), 0);
    }
}

TEST_F(Recording, EverySampleCrossesASmallRingOnceAndInOrder)
{
    constexpr int kCount = 3000;
    Prepare(4, CYCLIC);
    std::atomic<bool> done = false;
    std::thread producer([&] {
        for (int value = 1; value <= kCount && !done; Sleep(0)) {
            if (buffer.GetUnreadCount() < 4) {
                Add(static_cast<float>(value++));
            }
        }
    });
    std::vector<float> received;
    EXPECT_TRUE(Eventually([&] {
        std::ranges::copy(Drain(), std::back_inserter(received));
        return received.size() >= kCount;
    }));
    done = true;
    producer.join();

    std::vector<float> sent(kCount);
    std::iota(sent.begin(), sent.end(), 1.0F);
    EXPECT_EQ(received, sent);
}

TEST_F(Recording, StatisticsCoverTheSlotsThatExist)
{
    Prepare(6, LINEAR);
    buffer.SetFilter(FILTER_EVERY_FRAME);
    for (const float value : {1.0F, 2.0F, 3.0F, -3.0F}) {
        Add(value);
    }
    buffer.Add(CSample());

    EXPECT_EQ(Calc(0, 3), std::tuple(3, 1, 3, 2, 1));
    EXPECT_EQ(Calc(0, 3, FlowValue::Tau), std::tuple(3, -3, -1, -2, 1));
    EXPECT_EQ(Calc(1, 1), std::tuple(1, 2, 2, 2, 0));
    EXPECT_EQ(Calc(2, 4), std::tuple(2, -3, 3, 0, 0)); // One slot beyond the write index is admitted.
    EXPECT_EQ(Calc(-INT_MAX + 1, INT_MAX), std::tuple(1, 1, 1, 1, 0));
    for (const auto& [start, count] :
         {std::pair{2, 5}, {2, INT_MAX}, {INT_MAX, INT_MAX}, {2, -1}, {INT_MIN, INT_MIN}}) {
        EXPECT_EQ(Calc(start, count), std::tuple(0, 0, 0, 0, 0)) << start << " " << count;
    }
    EXPECT_EQ(CRecordAnalysis(buffer).Calc(0, 5, FlowValue::Adc).t, -30.0);
}

TEST_F(Recording, StatisticsStaySoundOverManySamples)
{
    constexpr int kCount = 50'000;
    Prepare(kCount + 100, LINEAR);
    for (int i = 0; i < kCount; ++i) {
        Add(i % 2 == 0 ? 1.0F : 3.0F);
    }
    const auto [n, min, max, average, spread] = Calc(0, kCount);
    EXPECT_EQ(std::tuple(n, min, max, average), std::tuple(kCount, 1, 3, 2));
    EXPECT_NEAR(spread, 1.00001, 1e-6);

    // The square of 4097 rounds down in single precision, which makes the variance negative.
    for (int i = 0; i < 100; ++i) {
        Add(4097.0F);
    }
    EXPECT_EQ(Calc(kCount, 100), std::tuple(100, 4097, 4097, 4097, 0));
}

TEST_F(Recording, ArbitraryPacketsNeverCrashParsingStatusOrSamples)
{
    CloseLog();
    std::mt19937 random(64);
    CModuleInfo modules;
    int measurements = 0;
    for (int round = 0; round < 20'000; ++round) {
        // Half are sound on the outside, or nearly none would get past the first check.
        const bool wrapped = round % 2 == 0;
        Bytes packet(random() % (wrapped ? 54 : 65));
        std::ranges::generate(packet, std::ref(random));
        if (wrapped) {
            packet = sim::BuildPacket(sim::Function::Indication, {4, 1, packet}, random());
        }
        CUsbFrame frame;
        frame.Set(packet);
        CVekFrame inner;
        if (frame.GetVekFrame(inner) && inner.Validate() == STS_OK) {
            modules.Update(inner);
        }
        const CSample sample(frame);
        ASSERT_TRUE(std::ranges::equal(sample.GetRaw(), packet));
        ASSERT_EQ(sample.frameStatus == STS_OK, wrapped);
        measurements += sample.valid ? 1 : 0;
    }
    EXPECT_GT(measurements, 1000);
}
