/*
 * Drives the diagnostic COM class of the driver DLL against a simulated device and checks both
 * sides of it: what the caller gets back and what reaches the device. The fixture makes a fresh
 * object and device state through Create, which also empties the journal, so a test sees just the
 * requests it caused itself. Faults, injected packets and unplugging are set on the simulator,
 * while results come from the COM calls, the journal and the log. Taking the journal clears it, so
 * the order of calls and checks matters.
 */
#include "tests/end_to_end/driver_fixture.h"

using namespace support;
using sim::Mishap;
using sim::Target;
using testing::Contains;
using testing::ElementsAre;
using T = ITest;

namespace {

class Diagnostics : public DriverDllTest {
protected:
    // Can be called repeatedly within a test, as the table of soak test cases does.
    void Create(const sim::Settings& settings = {})
    {
        // The old object has to let go of the device before the simulator is reset under it.
        test.Reset();
        simulated.Reset(settings);
        test = server.Create<T>(CLSID_CTest);
        // Without an adapter or a sending converter the count would never get past the handshake,
        // so those cases do not wait.
        if (settings.plugged && settings.converterSends) {
            // The four responses of the handshake, and then the converter's frames.
            ASSERT_TRUE(Eventually([&] { return ResultOf(test, &T::get_RecordCount) > 6; }));
        }
        simulated.TakeJournal();
    }

    com::Ptr<T> test;
    BstrOut text;
    unsigned char hexSwitch = 0;
};

} // namespace

TEST_F(Diagnostics, SendsItsFixedRequests)
{
    Create();
    // A braced list is evaluated from left to right, so the requests reach the journal in the
    // order written here.
    EXPECT_THAT((std::array{ResultOf(test, &T::SendLongCommand), ResultOf(test, &T::SendShortMessage),
                            ResultOf(test, &T::SendACyclDataRequest, 0xAB),
                            ResultOf(test, &T::SendACyclDataRequestNoWait, 0xCD),
                            ResultOf(test, &T::ResetFx1, 1), ResultOf(test, &T::ColdReset)}),
                ElementsAre(0, 0, 0, 0, 0, 1));
    EXPECT_THAT(Sent(), ElementsAre("00 25 04 02 3A 0A F9 6E 08 3A 36 0B 61 00 02 3C 75 C2 8F 40 79 99 9A B4 "
                                    "81 2C 2D 00 10 0A 0A 4A 0A 00 00 08 B0",
                                    "07 06 78 10 00 95", "07 06 AB", "07 06 CD", "07 06 43 43 00 93"));

    EXPECT_THAT((std::array{ResultOf(test, &T::SendLedRequest, 5, 6), ResultOf(test, &T::SendRequest, 1, 1),
                            ResultOf(test, &T::HangNow), ResultOf(test, &T::DisableConverterData),
                            ResultOf(test, &T::ReadHexSwitch, &hexSwitch),
                            ResultOf(test, &T::GetAdapterHwVersion, text.Put())}),
                ElementsAre(0, 0, 7, 7, 1, 7));
    EXPECT_EQ(text.Text(), "2.1.0");
    EXPECT_EQ(hexSwitch, 9);
    // Each request is framed by FA and FB. The first byte inside is the length from itself to the
    // checksum, and the checksum is the sum of the bytes before it: 07 + 00 + 02 + 04 + 05 + 06 =
    // 18 in hexadecimal.
    EXPECT_THAT(simulated.TakeJournal(),
                ElementsAre("FA 07 00 02 04 05 06 18 FB", "FA 05 00 01 01 07 FB", "FA 05 00 08 03 10 FB",
                            "FA 05 00 03 02 0A FB", "FA 05 00 02 03 0A FB", "FA 05 00 02 02 09 FB"));
    EXPECT_THAT(LogMessages(),
                testing::IsSupersetOf({"### SendLedMessage()", "### SendRequest( 0x1, 0x1 )"}));
}

TEST_F(Diagnostics, ShowsEveryRecordedFrame)
{
    // The three bad frames each break one rule of 'FA 05 00 01 02 08 FB': the end byte is FC, the
    // length says 6 where 5 bytes follow, or the checksum is 09 where 05 + 00 + 01 + 02 gives 08.
    const std::vector<std::pair<std::string, std::string>> frames = {
        {"FA 11 00 34 01 2D 41 A0 00 C2 C8 00 05 E8 03 00 00 CE FB", "OK"},
        {"FA 05 00 01 02 08 FC", "NO LIMITERS"},
        {"FA 06 00 01 02 08 FB", "LENGTH ERROR"},
        {"FA 05 00 01 02 09 FB", "CHECKSUM ERROR"},
    };
    // With a silent converter only the handshake's four responses are recorded, which makes the
    // exact counts below possible.
    Create({.converterSends = false});
    ASSERT_TRUE(Eventually([&] { return ResultOf(test, &T::get_RecordCount) == 4; }));
    EXPECT_EQ(ResultOf(test, &T::ClearAndResetBuffer), 1);
    for (const auto& frame : frames) {
        simulated.Inject(PacketOf(FromHex(frame.first)));
    }
    ASSERT_TRUE(Eventually([&] { return ResultOf(test, &T::get_RecordCount) == 4; }));
    // Clearing the buffer does not restart this counter: four handshake responses and four
    // injected frames make 8.
    EXPECT_EQ(ResultOf(test, &T::get_ReceivedFrames), 8);
    EXPECT_EQ(ResultOf(test, &T::get_BadFrames), 3);
    EXPECT_GE(ResultOf(test, &T::get_AcqLoops), 8);

    double time = 0;
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(ResultOf(test, &T::GetFrameString, index, text.Put(), &time), 1);
        // The text has a space after every byte, the last one included.
        EXPECT_EQ(text.Text(), frames[index].first + " ");
        EXPECT_EQ(ResultOf(test, &T::GetFrameStatus, index, text.Put()), 1);
        EXPECT_EQ(text.Text(), frames[index].second);
    }

    float adc = 0;
    float tau = 0;
    EXPECT_EQ(ResultOf(test, &T::GetValues, 0, &time, &adc, &tau), 1);
    // Frame 1 is a bad one and gives no values.
    EXPECT_EQ(ResultOf(test, &T::GetValues, 1, &time, &adc, &tau), 0);
    EXPECT_EQ(ResultOf(test, &T::GetFrameString, 4, text.Put(), &time), 0);
    EXPECT_EQ(text.Text(), "test");
    // The bytes 41 A0 00 and C2 C8 00 are the upper three of the floats 20 and -100. Still finding
    // them here shows that the failed calls above did not overwrite them.
    EXPECT_EQ(std::tuple(time, adc, tau), std::tuple(64.0, 20.0F, -100.0F));
}

TEST_F(Diagnostics, UsbOperationsTellWhetherTheyWorked)
{
    // Runs in a fixed order that ends with the open state, so the last entry tells what the
    // operations before it have left behind.
    const auto runAll = [&] {
        return std::array{ResultOf(test, &T::UsbSetInterface, 1),
                          ResultOf(test, &T::UsbDeviceReset),
                          ResultOf(test, &T::UsbDeviceResume),
                          ResultOf(test, &T::ColdReset),
                          ResultOf(test, &T::ReadHexSwitch, &hexSwitch),
                          ResultOf(test, &T::UsbDeviceReconnect),
                          ResultOf(test, &T::get_UsbIsOpened)};
    };
    Create();
    EXPECT_THAT(runAll(), testing::Each(1));
    simulated.Configure({.plugged = false});
    EXPECT_THAT(runAll(), testing::Each(0));
    // An adapter that vanished while open gives 3 and a version of zeros, unlike one that was
    // never opened, which gives 0 and 'Err' below.
    EXPECT_EQ(ResultOf(test, &T::GetAdapterFwVersion, text.Put()), 3);
    EXPECT_EQ(text.Text(), "0.0.0");

    Create({.plugged = false});
    // Cleared so that the 255 below must have been written by the failed read.
    hexSwitch = 0;
    EXPECT_THAT(runAll(), testing::Each(0));
    EXPECT_EQ(hexSwitch, 255);
    EXPECT_EQ(ResultOf(test, &T::GetAdapterFwVersion, text.Put()), 0);
    EXPECT_EQ(text.Text(), "Err");
    EXPECT_EQ(ResultOf(test, &T::HangNow), 0);
    EXPECT_EQ(ResultOf(test, &T::get_RecordCount), 0);
    EXPECT_EQ(ResultOf(test, &T::get_RecordSize), 77); // Left as the caller had it.

    // An adapter that comes later can be opened, but not spoken to.
    simulated.Configure({});
    EXPECT_EQ(ResultOf(test, &T::UsbDeviceReconnect), 0);
    EXPECT_EQ(ResultOf(test, &T::UsbDeviceReset), 1);
    EXPECT_EQ(ResultOf(test, &T::HangNow), 0);

    LONG result = 0;
    // Called directly, so that the test itself chooses which pointer is null.
    EXPECT_EQ(test->ReadHexSwitch(nullptr, &result), E_POINTER);
    EXPECT_EQ(test->GetFrameString(0, text.Put(), nullptr, &result), E_POINTER);
    EXPECT_EQ(test->get_BadFrames(nullptr), E_POINTER);
}

TEST_F(Diagnostics, TheSoakTestEndsAtTheFirstFaultAndNeverWritesAfterAFailedRead)
{
    // A fault to plant and how far the soak test may get with it. A pass reads 9 chunks, writes 9
    // and reads 9 back, which makes 27 requests, of which the 18 reads are answered with a
    // Response.
    struct Case {
        const char* label;
        sim::Fault fault;
        std::size_t requests; ///< A whole pass makes 27.
        int loops;
    };
    const std::vector<Case> cases = {
        {.label = "the first read fails at its third chunk",
         .fault = {.target = Target::Response, .mishap = Mishap::WrongChecksum, .skip = 2, .times = 3},
         .requests = 2 + 3,
         .loops = 1},
        {.label = "the second pass starts with a short chunk",
         .fault = {.target = Target::Response, .mishap = Mishap::Resize, .skip = 18, .amount = -1},
         .requests = 27 + 1,
         .loops = 2},
        {.label = "the write fails at its first chunk",
         .fault = {.target = Target::Request, .mishap = Mishap::FailTransfer, .skip = 9, .times = 3},
         .requests = 9 + 3,
         .loops = 1},
        {.label = "one try fails",
         .fault = {Target::Response, Mishap::WrongChecksum},
         .requests = 27 + 1,
         .loops = 1},
        {.label = "a byte reads back changed",
         .fault = {.target = Target::Response, .mishap = Mishap::FlipData, .skip = 12},
         .requests = 27,
         .loops = 1},
    };
    for (const auto& [label, fault, requests, loops] : cases) {
        SCOPED_TRACE(label);
        Create();
        const sim::Parameters before = simulated.Inspect().parameters;
        simulated.AddFault(fault);
        // While the soak test pumps messages, the caller can enter the object again. A nested run
        // or a reconnect must do nothing, and the exact request count below would reveal extra
        // traffic.
        const WhenPumped nested([&] {
            test->TestFunc();
            EXPECT_EQ(ResultOf(test, &T::UsbDeviceReconnect), 0);
        });
        EXPECT_EQ(test->TestFunc(), S_OK);
        EXPECT_EQ(Sent().size(), requests);
        // Whatever the fault, the device must keep the parameters it had before.
        EXPECT_EQ(simulated.Inspect().parameters, before);
        EXPECT_EQ(LogMessages().back(), "***************** No of loops = " + std::to_string(loops));
    }
}

TEST_F(Diagnostics, TheDebugThreadCannotBeStartedDuringADownload)
{
    Create();
    {
        // The timer fires during the download, every 20 ms, and tries to start the thread. The
        // block ends the timer before the thread is started on purpose further down.
        const WhenPumped timer([&] { test->put_UsbDebugInfo(1); }, 20);
        EXPECT_EQ(ResultOf(test, &T::FirmwareDownload, nullptr), 0);
    }
    EXPECT_THAT(simulated.TakeJournal(), ElementsAre("hold", "run"));
    // Zero loops show that the attempts were refused and not merely put off until after the
    // download.
    EXPECT_EQ(ResultOf(test, &T::get_DebugLoops), 0);

    simulated.Inject(PacketOf({0, 0, 0, 0, 0, 'h', 'i'}, true));
    test->put_UsbDebugInfo(1);
    EXPECT_TRUE(Eventually([&] { return ResultOf(test, &T::get_DebugLoops) > 1; }));
    EXPECT_THAT(LogMessages(), Contains("Adapter debug info : 'hi'"));
}
