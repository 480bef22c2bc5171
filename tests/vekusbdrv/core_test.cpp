/*
 * Tests CVekMain against a simulated adapter and converter in the same process. The Core fixture
 * connects, waits for the modules and empties the journal, so a test sees only the traffic it
 * causes. A test then plants faults with AddFault, runs an operation and compares its result, the
 * frames sent, the simulated device's state or the log. Taking the journal also empties it, so
 * each count covers the time since the last one.
 */
#include "Src/BB_RegistryHandler.h"
#include "simulator/in_process/attached_device.h"
#include "tests/support/logging_test.h"
#include "tests/support/simulation.h"
#include "vekusbdrv/core/vekmain.h"

#include <filesystem>

using namespace support;
using sim::Mishap;
using sim::Target;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using enum DrvResult;

namespace {

using CoreLog = FreshLogTest;

class Core : public FreshLogTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // connection.
        ASSERT_EQ(core.Connect(CVekMain::Mode::Normal), SUCCES);
        AwaitModules(0x8A);
        simulated.TakeJournal();
    }

    void AwaitModules(int bits)
    {
        // The module info arrives some time after Connect has returned, so it has to be polled.
        ASSERT_TRUE(Eventually([&] { return core.GetModulInfo() == bits; }));
    }

    /// Long enough for every reply that does come, even on a busy machine.
    void ShortenFrameWait() { core.GetTranceiver()->SetFrameWait(400); }
    // Leaves out frames meant for the adapter itself, yet removes them from the journal too.
    std::vector<std::string> Sent() { return ConverterFrames(simulated.TakeJournal()); }

    // Declared before `core`, so the simulated device is there before the driver and outlives it.
    sim::AttachedDevice simulated;
    CVekMain core;
    sim::Parameters block{};
};

} // namespace

TEST_F(CoreLog, WritesDefaultSettingsOnlyWhenTheFileNameIsMissing)
{
    BB_RegistryHandler registry;
    registry.SetRoot(0);
    registry.SetKey(kLogSettingsKey);
    // A value other than the default shows that a missing file name makes the driver overwrite
    // settings that exist.
    SetLogValue("LogSeverity", 2);
    const CVekMain first;
    EXPECT_EQ(registry.ReadString("LogFileName"), "VekUsbDrv.log");
    for (const std::string name : {"LogFileSize", "LogSeverity", "LogDebugMask", "LogRefresh", "LogFilter"}) {
        EXPECT_EQ(registry.ReadDword(name.c_str()), name == "LogRefresh" ? 1U : 0U) << name;
    }

    // The file name is present now, so the second object must leave this gap as it is.
    registry.DeleteValue("LogRefresh");
    const CVekMain second;
    EXPECT_FALSE(registry.ValueExists("LogRefresh"));
    // One line from each of the two objects.
    EXPECT_EQ(LogMessages(), std::vector<std::string>(2, "Stelvane logging enabled."));
}

TEST_F(CoreLog, RefreshDeletesExactlyTheLogsTwoFiles)
{
    std::filesystem::create_directory("v1.0");
    // A decoy: a suffix put before the last dot of the whole path, and not of the file name, would
    // turn "v1.0\log" into "v1_B.0\log".
    std::filesystem::create_directory("v1_B.0");
    for (const DWORD refresh : {0, 1}) {
        for (const char* file : {"v1.0\\log_A", "v1.0\\log_B", "v1_B.0\\log"}) {
            WriteFile(file, "\"old\"\r\n");
        }
        WriteLogSettings({.fileName = "v1.0\\log", .refresh = refresh});
        const CVekMain core;
        CloseLog();
        // A refresh leaves only the new line; without one the old line stays ahead of it.
        EXPECT_EQ(LogMessages("v1.0\\log_A").size(), refresh != 0 ? 1U : 2U);
        EXPECT_EQ(FileExists("v1.0\\log_B"), refresh == 0);
        EXPECT_TRUE(FileExists("v1_B.0\\log"));
    }
}

TEST_F(Core, ConnectReportsWhichRequestTheAdapterLeftUnanswered)
{
    ShortenFrameWait();
    struct Case {
        int answered;
        DrvResult result;
        std::size_t requests;
    };
    // `answered` responses get through and the next is lost. Connect stops at the first missing
    // answer it needs: with one answered, it sends two requests and fails. After three answers it
    // succeeds, whatever becomes of a fourth.
    const std::vector<Case> cases = {
        {.answered = 0, .result = NO_FIRMARE, .requests = 1},
        {.answered = 1, .result = NO_SUCCES, .requests = 2},
        {.answered = 2, .result = NO_SUCCES, .requests = 3},
        {.answered = 3, .result = SUCCES, .requests = 4},
    };
    for (const auto& [answered, result, requests] : cases) {
        simulated.AddFault({.target = Target::Response, .mishap = Mishap::Lose, .skip = answered});
        EXPECT_EQ(core.Connect(CVekMain::Mode::Normal), result);
        // Counts the whole journal, since Sent would leave out the adapter's own frames.
        EXPECT_EQ(simulated.TakeJournal().size(), requests);
    }
    // The log has the values of failed attempts, an empty version and 255, as well as the real
    // ones.
    EXPECT_THAT(LogMessages(),
                testing::IsSupersetOf({"Adapter Firmware version : ", "Adapter number           : 255",
                                       "Adapter Firmware version : 1.0.7", "Adapter number           : 9"}));
}

TEST_F(Core, AConnectThatFoundNoAdapterNeedsADisconnect)
{
    EXPECT_EQ(core.Disconnect(), SUCCES);
    EXPECT_EQ(core.Disconnect(), NO_ADAPTER);
    simulated.Configure({.plugged = false});
    EXPECT_EQ(core.Connect(CVekMain::Mode::Normal), NO_ADAPTER);
    // Plugging the adapter in again is not enough: Connect keeps failing until a Disconnect clears
    // the failed attempt.
    simulated.Configure({});
    EXPECT_EQ(core.Connect(CVekMain::Mode::Normal), NO_ADAPTER);
    EXPECT_EQ(core.Disconnect(), SUCCES);
    EXPECT_EQ(core.Connect(CVekMain::Mode::Normal), SUCCES);
}

TEST_F(Core, AnUnusableResponseCountsAsAFailedTry)
{
    ShortenFrameWait();
    int retries = 0;
    for (const Mishap mishap :
         {Mishap::WrongChecksum, Mishap::WrongLengthByte, Mishap::Empty, Mishap::Lose}) {
        // The fifth chunk fails twice and succeeds on its third and last try: nine chunks and two
        // repeats make 11 frames.
        simulated.AddFault({.target = Target::Response, .mishap = mishap, .skip = 4, .times = 2});
        EXPECT_EQ(core.ReadGPara(block), SUCCES);
        EXPECT_EQ(block, simulated.Inspect().parameters);
        EXPECT_EQ(Sent().size(), 11U);

        // Now all three tries fail, so the read ends after 4 + 3 = 7 frames.
        simulated.AddFault({.target = Target::Response, .mishap = mishap, .skip = 4, .times = 3});
        EXPECT_EQ(core.ReadGPara(block), NO_SUCCES);
        EXPECT_EQ(Sent().size(), 7U);
        // Even a read that fails ends with full progress, unlike a write.
        EXPECT_EQ(core.GetProgress(), 100.0F);
        // The count is not reset between operations: each mishap adds two repeats from the first
        // read and three failed tries from the second.
        EXPECT_EQ(core.GetRetryCount(), retries += 5);
    }
}

TEST_F(Core, ResponsesOfTheWrongSizeAreRefusedOrBounded)
{
    // Pairs of chunk index and change in size; 8 is the last of the nine chunks. One response of
    // the wrong size fails the whole read, while a lost or damaged one is asked for again.
    for (const auto& [chunk, surplus] : {std::pair{0, -1}, {3, 8}, {8, 1}, {8, -20}}) {
        simulated.AddFault(
            {.target = Target::Response, .mishap = Mishap::Resize, .skip = chunk, .amount = surplus});
        EXPECT_EQ(core.ReadGPara(block), NO_SUCCES) << chunk;
    }

    double negative = -1;
    double positive = -1;
    // Four bytes fewer are refused and leave the outputs untouched; three fewer are still enough
    // for both totals.
    simulated.AddFault({.target = Target::Response, .mishap = Mishap::Resize, .amount = -4});
    EXPECT_EQ(core.ReadTotals(&negative, &positive), NO_SUCCES);
    EXPECT_EQ(positive, -1);
    simulated.AddFault({.target = Target::Response, .mishap = Mishap::Resize, .amount = -3});
    EXPECT_EQ(core.ReadTotals(&negative, &positive), SUCCES);
    EXPECT_EQ(negative, 67.25);

    Bytes expected(120);
    Bytes info(120);
    EXPECT_EQ(core.ReadInfo(expected), SUCCES);
    // The surplus must neither shift the later parts nor run past the 120 bytes of the buffer.
    simulated.AddFault({.target = Target::Response, .mishap = Mishap::Resize, .times = 3, .amount = 30});
    EXPECT_EQ(core.ReadInfo(info), SUCCES);
    EXPECT_EQ(Hex(info), Hex(expected));
}

TEST_F(Core, ABlockThatIsTooSmallIsRefusedBeforeAnythingIsSent)
{
    EXPECT_EQ(core.ReadGPara(std::span(block).first(231)), NO_SUCCES);
    EXPECT_EQ(core.WriteGPara(std::span(block).first(231)), NO_SUCCES);
    EXPECT_EQ(core.ReadInfo(std::span(block).first(119)), NO_SUCCES);
    // An empty block gets a different result from one that is merely too short.
    EXPECT_EQ(core.WriteGPara({}), NO_ADAPTER);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(Core, AWriteStopsAtItsFirstFailedChunk)
{
    sim::Parameters expected = simulated.Inspect().parameters;
    block.fill(0x5A);
    std::fill_n(expected.begin(), 120, 0x5A);
    // Four requests get through, which write the first 120 bytes; the fifth uses up its three
    // tries. The rest of the device's block must keep its old content.
    simulated.AddFault({.target = Target::Request, .mishap = Mishap::FailTransfer, .skip = 4, .times = 3});
    EXPECT_EQ(core.WriteGPara(block), NO_SUCCES);
    // Progress stays where the last good chunk left it.
    EXPECT_EQ(core.GetProgress(), 37.5F);
    EXPECT_EQ(simulated.Inspect().parameters, expected);
}

TEST_F(Core, LateRepliesToARepeatedCommandAreNotTakenForTheNextOnes)
{
    // The first try's replies come during the second try, and the second's during the next command.
    const auto delayBothTries = [&] {
        // Counted from the start of the first try, with a frame wait of 400: the second try runs
        // from about 400 to 800, so the first echo at 600 falls into it. The second echo is due
        // around 800, when that try has run out.
        simulated.AddFault({.target = Target::Echo, .mishap = Mishap::Delay, .amount = 600});
        simulated.AddFault({.target = Target::Echo, .mishap = Mishap::Delay, .skip = 1, .amount = 400});
    };
    ShortenFrameWait();
    delayBothTries();
    EXPECT_EQ(core.ReadGPara(block), SUCCES);
    EXPECT_EQ(Hex(block), Hex(simulated.Inspect().parameters));

    AwaitModules(0x8A);
    delayBothTries();
    // The first two requests are the tries of the first chunk, so this loses the second chunk. If
    // a late reply were taken for its answer, the chunk would never be sent again and would be
    // missing from the device.
    simulated.AddFault({.target = Target::Request, .mishap = Mishap::Lose, .skip = 2});
    EXPECT_EQ(core.WriteGPara(CountingBlock(100)), SUCCES);
    EXPECT_EQ(Hex(simulated.Inspect().parameters), Hex(CountingBlock(100)));
}

TEST_F(Core, RepliesThatComeAgainAreNotTakenForTheNextCommands)
{
    struct Case {
        const char* label;
        Target target;
        int failedTries;
    };
    // An old reply ahead of the echo is passed over at no cost; in the other two places it costs
    // one more try.
    const std::vector<Case> cases = {
        {.label = "ahead of the second chunk's echo", .target = Target::Echo, .failedTries = 0},
        {.label = "between its echo and its response", .target = Target::Response, .failedTries = 1},
        {.label = "in place of its replies", .target = Target::Request, .failedTries = 1},
    };
    ShortenFrameWait();
    for (const auto& [label, target, failedTries] : cases) {
        SCOPED_TRACE(label);
        simulated.AddFault({.target = target, .mishap = Mishap::Replay, .skip = 1});
        EXPECT_EQ(core.ReadGPara(block), SUCCES);
        EXPECT_EQ(Hex(block), Hex(simulated.Inspect().parameters));
        // Nine chunks, and one more frame for each try that failed.
        EXPECT_EQ(std::ssize(Sent()), 9 + failedTries);
    }

    // For a write, taking the first chunk's replies for the second's would report success with a
    // chunk not written, so the device's block is what counts.
    simulated.AddFault({.target = Target::Request, .mishap = Mishap::Replay, .skip = 1});
    EXPECT_EQ(core.WriteGPara(CountingBlock(100)), SUCCES);
    EXPECT_EQ(Hex(simulated.Inspect().parameters), Hex(CountingBlock(100)));
}

TEST_F(Core, AnEchoNeedNotRepeatItsRequest)
{
    simulated.Configure({.echoRepeatsRequest = false});
    EXPECT_EQ(core.WriteGPara(CountingBlock(100)), SUCCES);
    EXPECT_EQ(core.ReadGPara(block), SUCCES);
    EXPECT_EQ(block, CountingBlock(100));
    // Shows that the echoes were accepted at once and not after repeats.
    EXPECT_EQ(core.GetRetryCount(), 0);
}

TEST_F(Core, AStartCommandFailsWhenTheConverterDoesNotComeBack)
{
    // A restart of 1.5 seconds is within what DeviceColdStart waits for, but too long for
    // DeviceStartup.
    simulated.Configure({.restartMs = 1500});
    EXPECT_EQ(core.DeviceColdStart(), SUCCES);
    EXPECT_THAT(LogMessages(), Contains("DeviceColdStart - Operation completed"));
    EXPECT_EQ(core.DeviceStartup(), NO_CONNECTION);
    EXPECT_THAT(LogMessages(), Contains(testing::StartsWith("Connection lost, waited for : ")));

    // The converter still comes back after the failed start; the next case needs it connected and
    // the journal empty.
    AwaitModules(0x8A);
    simulated.TakeJournal();
    simulated.Configure({.restartMs = 60'000});
    EXPECT_EQ(core.DeviceColdStart(), NO_CONNECTION);
    // Just one frame: the cold start's second command is not sent when the converter stays away.
    EXPECT_THAT(Sent(), ElementsAre("07 06 43 43 00 93"));
}

TEST_F(Core, AnOperationFailsWithAnyOfItsCommands)
{
    struct Case {
        const char* label;
        int goodCommands;
        std::function<DrvResult()> operation;
    };
    // `goodCommands` is how many commands succeed before the one that fails, so 1 aims at the
    // second command of an operation.
    const std::vector<Case> cases = {
        {.label = "WriteTotals", .goodCommands = 0, .operation = [&] { return core.WriteTotals(1, 2); }},
        {.label = "ReadInfo", .goodCommands = 1, .operation = [&] { return core.ReadInfo(block); }},
        {.label = "DeviceStartup", .goodCommands = 0, .operation = [&] { return core.DeviceStartup(); }},
        {.label = "DeviceColdStart", .goodCommands = 1, .operation = [&] { return core.DeviceColdStart(); }},
    };
    for (const auto& [label, goodCommands, operation] : cases) {
        simulated.AddFault(
            {.target = Target::Request, .mishap = Mishap::FailTransfer, .skip = goodCommands, .times = 3});
        EXPECT_EQ(operation(), NO_SUCCES) << label;
        // The failing command is tried three times and nothing follows it.
        EXPECT_EQ(std::ssize(Sent()), goodCommands + 3) << label;
    }
}

TEST_F(Core, ADownloadFailsWhenTheRestartedAdapterDoesNotAnswer)
{
    ShortenFrameWait();
    WriteFile("firmware.bin", "abc");
    simulated.AddFault({Target::Response, Mishap::Lose});
    EXPECT_FALSE(core.FirmwareDownload("firmware.bin"));
    // The three bytes of the file were loaded and started, but the one request after "run" gets no
    // answer, and that alone fails the download.
    EXPECT_THAT(simulated.TakeJournal(), ElementsAre("hold", "ram 0 3", "run", "FA 05 00 01 02 08 FB"));
}

TEST_F(Core, ARecordingStartsAfreshAndOnlyWhenSomethingCanBeStored)
{
    core.SetRecordSize(3);
    EXPECT_EQ(core.StartRecord(), SUCCES);
    // The buffer switches itself off once its three samples are in.
    ASSERT_TRUE(Eventually([&] { return !core.GetSampleBuffer()->IsEnabled(); }));
    simulated.TakeJournal();
    // Modes just outside the valid range are refused before anything is sent or cleared, so the
    // three old samples remain.
    for (const int mode : {-1, 2}) {
        core.SetRecordMode(mode);
        EXPECT_EQ(core.StartRecord(), NO_SUCCES) << mode;
        EXPECT_EQ(core.GetRecordCount(), 3) << mode;
    }
    EXPECT_THAT(simulated.TakeJournal(), IsEmpty());

    // A start that the adapter refuses shows the buffer as every recording begins with it.
    core.SetRecordMode(LINEAR);
    simulated.AddFault({Target::Request, Mishap::FailTransfer});
    EXPECT_EQ(core.StartRecord(), NO_ADAPTER);
    EXPECT_EQ(core.GetRecordCount(), 0);
    // The last sample of the earlier recording must read as zero now, not just be left out of the
    // count.
    core.SetFlowIndex(2);
    EXPECT_EQ(core.GetFlowAdc(), 0.0F);

    for (const int size : {0, -1, INT_MAX}) {
        core.SetRecordSize(size);
        EXPECT_EQ(core.StartRecord(), NO_SUCCES) << size;
    }
    simulated.Configure({.converterSends = false});
    // The driver needs time to notice the silence, hence the polling. The record size is still one
    // that was refused above, so this also shows that the connection is checked before the size.
    EXPECT_TRUE(Eventually([&] { return core.StartRecord() == NO_CONNECTION; }));
}

TEST_F(Core, RecordingGoesOnWhenTheAdapterRefusesToStop)
{
    EXPECT_EQ(core.StopRecord(), SUCCES);
    EXPECT_EQ(core.StartRecord(), SUCCES);
    simulated.AddFault({Target::Request, Mishap::FailTransfer});
    EXPECT_EQ(core.StopRecord(), NO_ADAPTER);
    // After a refused stop the buffer keeps collecting, so the recording is not lost and can be
    // stopped again.
    EXPECT_TRUE(core.GetSampleBuffer()->IsEnabled());
    EXPECT_EQ(core.StopRecord(), SUCCES);
    EXPECT_FALSE(core.GetSampleBuffer()->IsEnabled());
    // Four calls but three frames: a stop with no recording running sends nothing, and starting
    // and stopping use the same frame.
    EXPECT_EQ(simulated.TakeJournal(), std::vector<std::string>(3, "FA 05 00 03 01 09 FB"));
}
