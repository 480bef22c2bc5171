#include "simulator/in_process/attached_device.h"
#include "tests/support/logging_test.h"
#include "tests/support/simulation.h"
#include "vekusbdrv/usb/usblink.h"

#include <thread>

using namespace support;
using sim::Mishap;
using sim::Target;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using enum TranceiveStatus;

namespace {

constexpr sim::Settings kForeign{.vendorId = 0x04B4, .productId = 0x6473};
constexpr const char* kReadTotals = "83 06 59 64 01 46";

using DeviceSearch = LoggingTest;

class Transport : public LoggingTest {
protected:
    void SetUp() override { ASSERT_TRUE(link.Open()); }
    void TearDown() override { EXPECT_EQ(simulated.Inspect().violations, 0); }

    CUsbTranceiveThrd& Tranceiver() const { return *link.GetTranceiveThrd(); }

    TranceiveStatus Command(const std::string& converterFrame, CUsbFrame* response)
    {
        CUsbFrame request;
        request.BuildWithPayload(4, 1, FromHex(converterFrame));
        return Tranceiver().TranceiveWithEcho(request, response);
    }

    void StartStream()
    {
        ASSERT_EQ(Tranceiver().EnableConverterData(), Success);
        ASSERT_TRUE(Eventually([&] { return Tranceiver().GetModulInfo() == 0x8A; }));
    }

    bool Download(std::size_t size)
    {
        image.resize(size);
        std::ranges::generate(image, [n = 0]() mutable { return n++ % 251; });
        WriteFile("firmware.bin", {image.begin(), image.end()});
        link.Restart(true);
        return link.GetControl()->DownloadFirmware("firmware.bin");
    }

    sim::AttachedDevice simulated;
    CUsbLink link;
    Bytes image;
};

} // namespace

TEST_F(DeviceSearch, TakesASingleDeviceWhateverItsIdsAndOtherwiseOnlyTheAdapter)
{
    TraceSpy trace;
    CUsbDevice device;
    EXPECT_FALSE(device.FindDevice());
    EXPECT_EQ(LogMessages().back(), "ERROR: No Cypress device found");

    const sim::AttachedDevice foreign(kForeign);
    EXPECT_TRUE(device.FindDevice());

    const sim::AttachedDevice broken({.descriptorDamage = sim::DescriptorDamage::ShortDevice});
    sim::AttachedDevice otherProduct({.productId = 0x1005});
    EXPECT_FALSE(device.FindDevice());
    EXPECT_FALSE(device.DeviceReset());
    EXPECT_EQ(foreign.openHandles + otherProduct.openHandles, 0);
    EXPECT_THAT(otherProduct.TakeJournal(), IsEmpty());

    const sim::AttachedDevice adapter;
    const sim::AttachedDevice secondAdapter;
    trace.Take();
    EXPECT_TRUE(device.FindDevice());
    EXPECT_EQ(trace.Take(),
              "Usb hardware found ( VID=0x4B4, PID=0x6473, Name='Simulated adapter' ) - NO MATCH\n"
              "ERROR: Unable to open Cypress device(1)\n"
              "Usb hardware found ( VID=0x12F0, PID=0x1005, Name='Simulated adapter' ) - NO MATCH\n"
              "Usb hardware found ( VID=0x12F0, PID=0x1004, Name='Simulated adapter' ) - OK\n");
    EXPECT_EQ(adapter.openHandles, 1);
    device.Close();
}

TEST_F(Transport, DeviceOperationsReachTheDriver)
{
    TraceSpy trace;
    CUsbDevice& device = *link.GetDevice();
    EXPECT_TRUE(device.DeviceReset() && device.Resume() && device.Reconnect());
    device.ResetEndPoints();
    EXPECT_THAT(simulated.TakeJournal(), ElementsAre("reset port", "resume", "cycle port", "reset pipe 00",
                                                     "reset pipe 02", "reset pipe 86", "reset pipe 88"));
    EXPECT_THAT(trace.Take(), HasSubstr("Resume()        = 1\n"));
    EXPECT_EQ(Tranceiver().PingAdapter(), Success);
}

TEST_F(Transport, AdapterCommandsSendTheirFramesAndDecodeTheResponses)
{
    CFirmwareVersion firmware;
    CFirmwareVersion hardware;
    std::uint8_t number = 0;
    CUsbTranceiveThrd& t = Tranceiver();
    EXPECT_THAT((std::array{t.PingAdapter(), t.ResetAdapter(), t.ReadAdapterFwVersion(firmware),
                            t.ReadAdapterHwVersion(hardware), t.ReadAdapterHexSwitch(number),
                            t.EnableConverterData(), t.DisableConverterData(), t.HangupAdapter()}),
                testing::Each(Success));
    EXPECT_THAT(simulated.TakeJournal(),
                ElementsAre("FA 05 00 01 01 07 FB", "FA 05 00 01 02 08 FB", "FA 05 00 02 01 08 FB",
                            "FA 05 00 02 02 09 FB", "FA 05 00 02 03 0A FB", "FA 05 00 03 01 09 FB",
                            "FA 05 00 03 02 0A FB", "FA 05 00 08 03 10 FB"));
    EXPECT_EQ(firmware.ToText() + " " + hardware.ToText(), "1.0.7 2.1.0");
    EXPECT_EQ(number, 9);
    EXPECT_THAT(LogMessages(),
                testing::IsSupersetOf({"Ping adapter", "Frame TX (REQ) : FA 05 00 01 01 07 FB ",
                                       "Frame RX (RES) : FA 09 00 11 01 00 00 00 00 1B FB "}));

    t.SetFrameWait(30);
    simulated.Configure({.silent = true});
    EXPECT_EQ(t.ReadAdapterHexSwitch(number), TimedOut);
    EXPECT_EQ(number, 255);
}

TEST_F(Transport, EachFaultHasItsOutcomeAndLeavesTheNextTransactionSound)
{
    const std::vector<std::tuple<sim::Fault, TranceiveStatus, std::string>> cases = {
        {{Target::Request, Mishap::FailTransfer}, SendFailed, "Unable to send data, end point timeout"},
        {{Target::Request, Mishap::HangTransfer}, SendFailed, "Unable to send data, end point timeout"},
        {{Target::Request, Mishap::BadNtStatus}, SendFailed, "Unable to send data, end point timeout"},
        {{Target::Request, Mishap::BadUsbStatus}, SendFailed, "Unable to send data, end point timeout"},
        {{Target::Request, Mishap::Lose}, TimedOut, "Timeout with receiving frame (Fcn=2)"},
        {{Target::Echo, Mishap::Lose}, TimedOut, "Timeout with receiving frame (Fcn=2)"},
        {{Target::Echo, Mishap::DamagePacket}, TimedOut, "Timeout with receiving frame (Fcn=2)"},
        {{Target::Echo, Mishap::WrongCommand}, TimedOut, "Timeout with receiving frame (Fcn=2)"},
        {{Target::Echo, Mishap::Repeat}, Success, ""},
        {{.target = Target::Echo, .mishap = Mishap::Delay, .amount = 150}, Success, ""},
        {{Target::Response, Mishap::Lose}, TimedOut, "Timeout with receiving frame (Fcn=1)"},
        {{Target::Response, Mishap::BeforeEcho}, TimedOut, "Timeout with receiving frame (Fcn=1)"},
        {{Target::Response, Mishap::Repeat}, Success, ""},
        {{Target::Response, Mishap::WrongChecksum}, Success, "Bad VEK command frame received, status=4"},
    };
    StartStream();
    for (const auto& [fault, status, message] : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(fault.target) << "/" << static_cast<int>(fault.mishap));
        const std::size_t logged = LogMessages().size();
        CUsbFrame response;
        simulated.AddFault(fault);
        Tranceiver().SetFrameWait(status == TimedOut ? 500 : 5000);
        EXPECT_EQ(Command(kReadTotals, &response), status);
        const auto messages = LogMessages();
        EXPECT_TRUE(message.empty() || std::count(messages.begin() + logged, messages.end(), message) == 1);

        Tranceiver().SetFrameWait(5000);
        EXPECT_EQ(Command("07 05 28 00 34", &response), Success);
        EXPECT_EQ(response.GetPayloadLength(), 21);
    }
    EXPECT_EQ(Tranceiver().GetBadFrames(), 1);
}

TEST_F(Transport, AThousandTransactionsWithEchoAndResponseBackToBackAllSucceed)
{
    CloseLog();
    simulated.Configure({.repeatsCommandByte = false, .samplePeriodMs = 1});
    StartStream();
    for (int i = 0; i < 1000; ++i) {
        CUsbFrame response;
        ASSERT_EQ(Command(i % 2 == 0 ? kReadTotals : "07 05 00 00 0C", &response), Success) << i;
        ASSERT_EQ(response.GetPayloadLength(), i % 2 == 0 ? 20 : 37) << i;
    }
}

TEST_F(Transport, NothingFromAnEarlierTransactionConfirmsALaterOne)
{
    // With no time to wait, the replies come just as their transactions end, and some leave a signal.
    simulated.Configure({.samplePeriodMs = 0});
    StartStream();
    for (int round = 0; round < 20; ++round) {
        Tranceiver().SetFrameWait(0);
        Tranceiver().PingAdapter();
        Tranceiver().SetFrameWait(20);
        simulated.AddFault({Target::Request, Mishap::Lose});
        EXPECT_EQ(Tranceiver().HangupAdapter(), TimedOut);
    }

    // An echo that is read while the request still waits for the pipe is not its echo.
    simulated.Configure({.deliversOnAbortOnly = true, .converterSends = false});
    const int loops = Tranceiver().GetAcqLoops();
    ASSERT_TRUE(Eventually(
        [&] { return Tranceiver().GetAcqLoops() > loops + 3 && simulated.Inspect().pendingTransfers == 1; }));
    simulated.Inject(PacketOf(FromHex("FA 09 00 24 01 00 00 00 00 2E FB")));
    simulated.AddFault({Target::Request, Mishap::Lose});
    EXPECT_EQ(Command("00 05 42 00 47", nullptr), TimedOut);
}

TEST_F(Transport, MeasurementsFlowWithoutALogOrTraceLineAndSilenceShowsInTheStatus)
{
    StartStream();
    CSampleBuffer& buffer = Tranceiver().GetSampleBuffer();
    const auto recordAtLeast = [&](int count) {
        return Eventually([&] { return buffer.GetTotalCount() >= count; });
    };
    buffer.Enable(true);
    ASSERT_TRUE(recordAtLeast(2));
    TraceSpy trace;
    const auto logged = LogMessages();
    ASSERT_TRUE(recordAtLeast(50));
    EXPECT_EQ(trace.Take(), "");
    EXPECT_EQ(LogMessages(), logged);

    simulated.Configure({.converterSends = false});
    EXPECT_TRUE(
        Eventually([&] { return Tranceiver().GetCommInfo() == 0x11 && Tranceiver().GetModulInfo() == 0; }));
    simulated.Configure({});
    EXPECT_TRUE(Eventually([&] { return Tranceiver().GetCommInfo() == 0x10; }));
}

TEST_F(Transport, UnpluggingInTheMiddleOfATransferNeitherHangsNorCrashes)
{
    StartStream();
    link.EnableDebugThread(true);
    simulated.TakeJournal();
    simulated.AddFault({Target::Request, Mishap::HangTransfer});
    std::thread unplug([&] {
        Eventually([&] { return !simulated.TakeJournal().empty(); });
        simulated.Configure({.plugged = false});
    });
    EXPECT_EQ(Command(kReadTotals, nullptr), SendFailed);
    unplug.join();
    EXPECT_TRUE(Eventually([&] { return Tranceiver().GetCommInfo() == 0x11; }));
    link.Close();
    EXPECT_EQ(simulated.openHandles, 0);
}

TEST_F(Transport, ARestartThatFailsShowsTheConnectionLostUntilOneSucceeds)
{
    const auto expectFailedRestart = [&] {
        EXPECT_FALSE(link.Restart(false));
        EXPECT_EQ(Tranceiver().GetCommInfo() & COMM_LOST, COMM_LOST);
        EXPECT_EQ(Tranceiver().PingAdapter(), Failed);
    };
    StartStream();
    link.Restart(true);
    simulated.Configure({.plugged = false});
    expectFailedRestart();

    simulated.Configure({});
    EXPECT_TRUE(link.Restart(false));
    StartStream();
    link.Restart(true);
    const NoNewThreads refusing;
    expectFailedRestart();

    CUsbLink second;
    EXPECT_FALSE(second.Open());
    EXPECT_EQ(second.GetTranceiveThrd(), nullptr);
}

TEST_F(Transport, TheDebugThreadLogsTheAdaptersTextAndSurvivesARestart)
{
    const auto appears = [](const std::string& text) {
        return Eventually(
            [&] { return std::ranges::count(LogMessages(), "Adapter debug info : '" + text + "'") == 1; });
    };
    simulated.Inject(PacketOf(Bytes(64, 'x'), true));
    link.EnableDebugThread(true);
    EXPECT_TRUE(appears(std::string(59, 'x')));

    link.Restart(true);
    link.Restart(false);
    simulated.Inject(PacketOf({1, 2, 3, 4, 5, '%', 's', 0, 'x'}, true));
    EXPECT_TRUE(appears("%s"));
}

TEST_F(Transport, FirmwareIsWrittenInPacketsWhileTheCpuIsHeld)
{
    TraceSpy trace;
    EXPECT_TRUE(Download(2500));
    EXPECT_THAT(simulated.TakeJournal(),
                ElementsAre("hold", "ram 0 1024", "ram 1024 1024", "ram 2048 452", "run"));
    EXPECT_THAT(trace.Take(),
                HasSubstr("Size of binary file : 2500 bytes\nPacket size         : 1024 bytes\n"
                          "Number of packets   : 3 bytes\nLast packet size    : 452 bytes\n"
                          "Writing packets     : 1024 1024 452 \nFirmware download complete\n"));
    EXPECT_TRUE(Download(65536));
    EXPECT_EQ(simulated.ReadRam(65536), image);

    std::uint8_t nibble = 0;
    EXPECT_TRUE(link.GetControl()->ReadRamHighNibble(nibble));
    EXPECT_EQ(nibble, 8);
}

TEST_F(Transport, AFailedDownloadSaysWhyAndReleasesTheCpu)
{
    struct Case {
        std::size_t size;
        std::optional<sim::Fault> fault;
        std::string trace;
        std::vector<std::string> journal;
    };
    const std::vector<Case> cases = {
        {65537, {}, "ERROR: 'firmware.bin' is larger than 65536 bytes\n", {}},
        {0, {}, "ERROR: 'firmware.bin' is empty\n", {"hold", "run"}},
        {10, {{Target::RamWrite, Mishap::FailTransfer}}, "ERROR: Usb device not in hold state\n", {"hold"}},
        {3000,
         {{.target = Target::RamWrite, .mishap = Mishap::WriteInPart, .skip = 1}},
         "ERROR: Packet 0 of 3 could",
         {"hold", "ram 0 1024", "run"}},
        {10,
         {{.target = Target::RamWrite, .mishap = Mishap::HangTransfer, .skip = 1}},
         "Unable to send data, end point 0 timeout\n",
         {"hold", "ram 0 10", "run"}},
    };
    TraceSpy trace;
    for (const Case& c : cases) {
        if (c.fault) {
            simulated.AddFault(*c.fault);
        }
        EXPECT_FALSE(Download(c.size));
        EXPECT_THAT(trace.Take(), HasSubstr(c.trace));
        EXPECT_EQ(simulated.TakeJournal(), c.journal);
    }

    EXPECT_FALSE(link.GetControl()->DownloadFirmware("missing.bin"));
    EXPECT_THAT(trace.Take(), HasSubstr("ERROR: 'missing.bin' could not be opened\n"));
    EXPECT_FALSE(simulated.Inspect().cpuHeld);
}
