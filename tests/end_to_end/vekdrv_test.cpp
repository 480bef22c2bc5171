/*
 * Exercises the driver object against a simulated device. Most tests first call the fixture's
 * Connect, which waits for the handshake and takes its frames out of the journal, so that later
 * checks of the sent frames see only what the test caused. Results are then compared on three
 * sides: what the call returns, what went over the wire, and what the simulated device or the log
 * holds afterwards. The later tests cover recording, calls that arrive while another one is
 * running, and firmware downloads that restart the connection.
 */
#include "tests/end_to_end/driver_fixture.h"

#include <cstring>
#include <set>

using namespace support;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using D = IVekDrv;

namespace {

// A bound is given as the element count followed by the lowest index, so {{232, 1}} is an array of
// 232 elements numbered from 1.
com::Variant ArrayOf(VARTYPE type, std::vector<SAFEARRAYBOUND> bounds)
{
    com::Variant array;
    array.parray = SafeArrayCreate(type, bounds.size(), bounds.data());
    array.vt = VT_ARRAY | type;
    return array;
}

com::Variant ArrayOf(const sim::Parameters& block)
{
    // Starts at index 1 on purpose: the writes made with it succeed, so the driver must not insist
    // on arrays that count from 0.
    com::Variant array = ArrayOf(VT_UI1, {{232, 1}});
    std::ranges::copy(block, static_cast<std::uint8_t*>(array.parray->pvData));
    return array;
}

// Copies the elements out after checking tag, dimension and lower bound, and throws on a mismatch
// so that the test fails instead of reading foreign memory. Element must have the size that the
// given type implies.
template <class Element>
std::vector<Element> ElementsOf(const VARIANT& array, VARTYPE type)
{
    if (array.vt != (VT_ARRAY | type) || array.parray->cDims != 1 ||
        array.parray->rgsabound[0].lLbound != 0) {
        throw std::runtime_error("not the expected kind of array");
    }
    const auto* first = static_cast<const Element*>(array.parray->pvData);
    return {first, first + array.parray->rgsabound[0].cElements};
}

class VekDrv : public DriverDllTest {
protected:
    // DrvConnect returns before the modules have reported, so this waits until the module mask
    // matches. Without the wait, a following request could meet a device that seems to have no
    // modules.
    void Connect(const sim::Settings& settings = {.confirmedRequestsOnly = true})
    {
        simulated.Configure(settings);
        ASSERT_EQ(ResultOf(driver, &D::DrvConnect, 3, 4), 1);
        ASSERT_TRUE(Eventually([&] { return ResultOf(driver, &D::get_ModulInfo) == settings.modules; }));
        // Empties the journal and keeps the frames for tests that expect the same handshake again.
        handshake = simulated.TakeJournal();
    }

    LONG Write(const VARIANT& array) { return ResultOf(driver, &D::WriteGPara, array); }

    com::Ptr<D> driver = server.Create<D>(CLSID_CVekDrv);
    com::Variant out;
    std::vector<std::string> handshake;
    // A total of -1 shows whether a failed call has touched its outputs.
    double negative = -1;
    double positive = -1;
};

} // namespace

TEST_F(VekDrv, ConnectsAndLogsEachStep)
{
    EXPECT_EQ(ResultOf(driver, &D::get_AdapterCount), 1);
    EXPECT_EQ(ResultOf(driver, &D::get_CommInfo), 1);
    Connect({.displayAlarm = true});
    // The byte before FB is the sum of those after FA: 05 + 00 + 02 + 03 = 0A.
    EXPECT_THAT(handshake, ElementsAre("FA 05 00 01 02 08 FB", "FA 05 00 02 01 08 FB", "FA 05 00 02 03 0A FB",
                                       "FA 05 00 03 01 09 FB"));
    EXPECT_EQ(ResultOf(driver, &D::get_DeviceInfo), 1);

    // Ends the alarm at the device. The driver learns of it only with later data, so clearing is
    // repeated until the state stays at 0.
    simulated.Configure({});
    EXPECT_TRUE(Eventually(
        [&] { return ResultOf(driver, &D::ClearInfo) == 1 && ResultOf(driver, &D::get_CommInfo) == 0; }));
    EXPECT_EQ(ResultOf(driver, &D::DrvDisconnect), 1);
    // Disconnecting twice is harmless but reported as no success.
    EXPECT_EQ(ResultOf(driver, &D::DrvDisconnect), 0);

    EXPECT_THAT(LogMessages(),
                testing::IsSupersetOf({"---- VekUsbDrv.dll, Version : 1.0.2.3 ----", "### DrvConnect()",
                                       "Thread 'USB Tranceiver Thread' is started.",
                                       "CVekDrv::DrvConnect returned : 0x01 (SUCCES)",
                                       "CVekDrv::DrvDisconnect returned : 0x00 (NO_SUCCES)"}));
    EXPECT_THAT(ReadFile("VekUsbDrv_A.log"),
                testing::ContainsRegex(",08000000,default,\\w+,,vekdrv.cpp,\\d+,\"### DrvConnect"));
}

TEST_F(VekDrv, MovesTheParameterBlockBothWays)
{
    Connect();
    EXPECT_EQ(Write(ArrayOf(CountingBlock(0))), 1);
    EXPECT_EQ(simulated.Inspect().parameters, CountingBlock(0));
    const auto frames = Sent();
    // The 232 bytes travel in nine pieces of 32, 32, 32, 24, 24, 16, 20, 32 and 20. The second
    // byte is the length of the whole frame: 25 hex is 37, made of 3 bytes in front, 32 of data
    // and 2 of checksum. The fourth byte is the first data byte, which in this block equals its
    // own offset.
    ASSERT_THAT(frames,
                ElementsAre(StartsWith("00 25 04 00"), StartsWith("00 25 0C 20"), StartsWith("00 25 14 40"),
                            StartsWith("00 1D 1C 60"), StartsWith("00 1D 24 78"), StartsWith("00 15 2C 90"),
                            StartsWith("00 19 34 A0"), StartsWith("00 25 3C B4"), StartsWith("00 19 3D D4")));
    // The checksum is the 16-bit sum of everything before it, high byte first: 15 + 2C and the
    // bytes 90 to 9F add up to 09B9.
    EXPECT_EQ(frames[5], "00 15 2C 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F 09 B9");

    EXPECT_EQ(ResultOf(driver, &D::ReadGPara, &out), 1);
    EXPECT_EQ(Hex(ElementsOf<std::uint8_t>(out, VT_UI1)), Hex(CountingBlock(0)));
    // Reading asks for the same nine pieces, with a third byte 4 lower than in the matching write:
    // 2C there, 28 here.
    EXPECT_THAT(Sent(), ElementsAre("07 05 00 00 0C", "07 05 08 00 14", "07 05 10 00 1C", "07 05 18 00 24",
                                    "07 05 20 00 2C", "07 05 28 00 34", "07 05 30 00 3C", "07 05 38 00 44",
                                    "07 05 39 00 45"));
    EXPECT_EQ(ResultOf(driver, &D::get_Progress), 100);
}

TEST_F(VekDrv, SendsNothingButAnArrayOf232Bytes)
{
    Connect();
    // Each of these arrays is wrong in one respect, the element type, the length or the number of
    // dimensions, and gets the code 0x91.
    EXPECT_EQ(Write(ArrayOf(VT_VARIANT, {{232, 0}})), 0x91);
    EXPECT_EQ(Write(ArrayOf(VT_I2, {{232, 0}})), 0x91);
    EXPECT_EQ(Write(ArrayOf(VT_UI1, {{231, 0}})), 0x91);
    EXPECT_EQ(Write(ArrayOf(VT_UI1, {{233, 0}})), 0x91);
    EXPECT_EQ(Write(ArrayOf(VT_UI1, {{232, 0}, {232, 0}})), 0x91);

    com::Variant bytes = ArrayOf(CountingBlock(0));
    VARIANT other{};
    // An array tag with a null array behind it, and below it a reference to a perfectly good
    // array, are both turned down with 0 instead of 0x91. The plain VARIANT does not own what it
    // points to, so bytes alone frees the array.
    other.vt = VT_ARRAY | VT_UI1;
    EXPECT_EQ(Write(other), 0);
    other.vt |= VT_BYREF;
    other.pparray = &bytes.parray;
    EXPECT_EQ(Write(other), 0);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(VekDrv, ATypedReferenceIsRefusedForAnArrayOutput)
{
    // Calls through Invoke as a script does, with a single argument and no place for the result.
    const auto readByName = [&](VARIANT argument) {
        DISPPARAMS parameters{&argument, nullptr, 1, 0};
        return driver->Invoke(IdOfName(*driver.Get(), L"ReadGPara"), IID_NULL, 0, DISPATCH_METHOD,
                              &parameters, nullptr, nullptr, nullptr);
    };
    Connect();
    SAFEARRAY* bytes = nullptr;
    VARIANT reference{};
    reference.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    reference.pparray = &bytes;
    // The refusal has to come before any frame is sent, as the following check shows.
    EXPECT_EQ(readByName(reference), DISP_E_TYPEMISMATCH);
    EXPECT_THAT(Sent(), IsEmpty());

    // An argument that is no reference at all is accepted. The read runs in full, with its nine
    // requests, although the caller cannot receive the data.
    EXPECT_EQ(readByName(VARIANT{}), S_OK);
    EXPECT_EQ(Sent().size(), 9U);
}

TEST_F(VekDrv, ReadsModuleInformationAndTotalisersAndStartsTheConverter)
{
    Connect({.modules = 0x88});
    // The block has 15 bytes for each of 8 modules. The mask 0x88 has bits 3 and 7 set, so data
    // stands at 3 * 15 = 45 and 7 * 15 = 105, and the places of absent modules stay zero.
    Bytes expected(120);
    // The length is given because the text contains zero bytes, at which it would otherwise end.
    std::ranges::copy(std::string("MOD3 V1.00\x03\0\0\0\xA3", 15), expected.begin() + 45);
    std::ranges::copy(std::string("MOD7 V1.00\x07\0\0\0\xA7", 15), expected.begin() + 105);
    EXPECT_EQ(ResultOf(driver, &D::ReadInfo, &out), 1);
    EXPECT_EQ(Hex(ElementsOf<std::uint8_t>(out, VT_UI1)), Hex(expected));

    EXPECT_EQ(ResultOf(driver, &D::WriteTotals, 0.1, 1.0), 1);
    EXPECT_EQ(ResultOf(driver, &D::ReadTotals, &negative, &positive), 1);
    // The totals travel as 32-bit floats, so 0.1 comes back as the nearest float widened to
    // double, which is not equal to 0.1.
    EXPECT_EQ(std::pair(negative, positive), std::pair(double{0.1F}, 1.0));
    EXPECT_THAT(LogMessages(), Contains("ReadTotals(), Pos = 1.000, Neg = 0.100"));
    EXPECT_EQ(ResultOf(driver, &D::DeviceReset), 1);
    EXPECT_EQ(ResultOf(driver, &D::DeviceStartup), 1);
    // Only the two modules present are asked for information. In the frame that writes the totals
    // the positive one comes first, as 3F 80 00 00, and the negative one later, as 3D CC CC CD.
    EXPECT_THAT(Sent(),
                ElementsAre("03 06 58 10 00 71", "07 06 78 10 00 95",
                            "83 14 59 65 3F 80 00 00 00 00 00 3D CC CC CD 00 00 00 04 B6",
                            "83 06 59 64 01 46", "07 06 43 43 00 93", "07 06 79 34 00 BA", "00 05 42 00 47"));
}

TEST_F(VekDrv, EachFailureHasItsCodeAndLeavesTheOutputsAlone)
{
    // Marks the output, so that a failed read which stores or clears anything is noticed.
    out.vt = VT_I4;
    EXPECT_EQ(ResultOf(driver, &D::ReadGPara, &out), 0x92);
    EXPECT_EQ(ResultOf(driver, &D::ReadInfo, &out), 0);
    EXPECT_EQ(ResultOf(driver, &D::StartRecord), 0);
    EXPECT_EQ(ResultOf(driver, &D::FirmwareDownload, nullptr), 0);

    simulated.Configure({.silent = true});
    EXPECT_EQ(ResultOf(driver, &D::DrvConnect, 0, 0), 0xA4);
    // After the failed attempt to connect the answer is 0x92, where it was 0 before any attempt.
    EXPECT_EQ(ResultOf(driver, &D::StartRecord), 0x92);
    EXPECT_EQ(ResultOf(driver, &D::DeviceReset), 0x92);

    // The mask now lacks bit 3, the module that serves the totals, so both calls fail before
    // anything is sent.
    Connect({.modules = 0x80});
    EXPECT_EQ(ResultOf(driver, &D::ReadTotals, &negative, &positive), 0xA3);
    EXPECT_EQ(ResultOf(driver, &D::WriteTotals, 1.0, 2.0), 0xA3);
    EXPECT_THAT(Sent(), IsEmpty());
    // Two answers arrive intact and the next three carry a wrong checksum, so the read breaks off
    // part way. The output must not show the pieces already received.
    simulated.AddFault(
        {.target = sim::Target::Response, .mishap = sim::Mishap::WrongChecksum, .skip = 2, .times = 3});
    EXPECT_EQ(ResultOf(driver, &D::ReadGPara, &out), 0);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(negative, -1);

    LONG result = 0;
    float real = 0;
    // A missing total is reported through the result with 0, unlike the missing outputs below,
    // which give E_POINTER.
    EXPECT_EQ(ResultOf(driver, &D::ReadTotals, nullptr, &positive), 0);
    for (const HRESULT outcome :
         {driver->DrvDisconnect(nullptr), driver->get_FlowAdc(nullptr), driver->ReadGPara(nullptr, &result),
          driver->CalcRecordInfo(0, 1, nullptr, &result),
          driver->ReadMData(&real, &real, &positive, nullptr, &result)}) {
        EXPECT_EQ(outcome, E_POINTER);
    }
}

TEST_F(VekDrv, RecordsLinearlyAndGivesStatistics)
{
    Connect();
    EXPECT_EQ(ResultOf(driver, &D::get_RecordSize), 90000);
    driver->put_RecordSize(16);
    // Nothing has been recorded yet, so there is nothing to evaluate.
    EXPECT_EQ(ResultOf(driver, &D::CalcRecordInfo, 0, 1, &out), 0);
    EXPECT_EQ(ResultOf(driver, &D::StartRecord), 1);
    // Linear recording ends by itself when the 16 places are full, and must say so only once.
    ASSERT_TRUE(Eventually([] { return std::ranges::count(LogMessages(), "ERROR : Buffer full") == 1; }));
    EXPECT_EQ(ResultOf(driver, &D::get_RecordIndex), 16);

    // Asks for two samples more than there are. The request is refused as a whole and not cut down
    // to 16, and the output stays empty.
    EXPECT_EQ(ResultOf(driver, &D::CalcRecordInfo, 0, 18, &out), 0);
    EXPECT_EQ(out.vt, VT_EMPTY);
    EXPECT_THAT(LogMessages(),
                Contains("Analysis results : N=0, t=0.000s, Bad=0, AdcMin=0.000000, AdcMax=0.000000, "
                         "AdcAvg=0.000000, TauMin=0.000000, TauMax=0.000000, TauAvg=0.000000"));
    EXPECT_EQ(ResultOf(driver, &D::CalcRecordInfo, 0, 16, &out), 1);
    // The order is minimum, maximum and average of the ADC value, then the same for tau. The
    // signal repeats every 8 samples, so 16 of them hold two full periods and the average is
    // exactly 20.
    EXPECT_THAT(ElementsOf<float>(out, VT_R4), ElementsAre(19.5, 20.5, 20, 19.875, 20.125, 20));

    // Index 0 is selected first because the status read on the next line belongs to the selected
    // sample. The status counts samples, and the crest lies where it leaves 2 when divided by 8.
    // With a remainder of 5 the index is (10 - 5) % 8 = 5, and 5 + 5 = 10 again leaves 2.
    driver->put_FlowIndex(0);
    driver->put_FlowIndex((8 + 2 - ResultOf(driver, &D::get_FlowStat) % 8) % 8); // The ripple's crest.
    EXPECT_EQ(ResultOf(driver, &D::get_FlowAdc), 20.5F);
    EXPECT_EQ(ResultOf(driver, &D::get_FlowTau), 20.125F);
    // One past the last sample: the index itself is accepted, but reading there gives 0.
    driver->put_FlowIndex(16);
    EXPECT_EQ(ResultOf(driver, &D::get_FlowIndex), 16);
    EXPECT_EQ(ResultOf(driver, &D::get_FlowTime), 0.0);
}

TEST_F(VekDrv, RecordsCyclicallyWithoutAGap)
{
    Connect();
    driver->put_RecordMode(1);
    driver->put_RecordSize(200);
    EXPECT_EQ(ResultOf(driver, &D::StartRecord), 1);

    std::vector<double> times;
    EXPECT_TRUE(Eventually([&] {
        float value = 0;
        double time = 0;
        unsigned char status = 0;
        while (ResultOf(driver, &D::ReadMData, &value, &value, &time, &status) == 1) {
            times.push_back(time);
        }
        // More than 450 samples means that the buffer of 200 has wrapped at least twice.
        return times.size() > 450;
    }));
    EXPECT_EQ(ResultOf(driver, &D::StopRecord), 1);
    // Neighbouring samples are 4096.0 apart, so any other distance reveals a lost or repeated one.
    EXPECT_EQ(std::ranges::adjacent_find(times, [](double a, double b) { return b - a != 4096.0; }),
              times.end());
    // Recording has stopped, so both numbers stand still and their difference from the samples
    // read must work out exactly.
    EXPECT_EQ(ResultOf(driver, &D::get_RecordIndex),
              ResultOf(driver, &D::get_RecordCount) - std::ssize(times));
}

TEST_F(VekDrv, ARunningWriteIsSafeFromWhatPumpedMessagesDo)
{
    Connect();
    com::Variant array = ArrayOf(CountingBlock(7));
    // The callback gives up the only reference held here, so the call below has to go through a
    // plain pointer.
    D* const unowned = driver.Get();
    // Runs while WriteGPara waits for the device and pumps messages, as an event handler in a host
    // program might.
    const WhenPumped meddle([&] {
        // The write must work on its own copy. If it still read the caller's array, zeros would
        // reach the device.
        std::memset(array.parray->pvData, 0, 232);
        EXPECT_THAT((std::array{ResultOf(driver, &D::DrvDisconnect), ResultOf(driver, &D::DrvConnect, 0, 0),
                                Write(array), ResultOf(driver, &D::ReadGPara, &out),
                                ResultOf(driver, &D::ReadInfo, &out),
                                ResultOf(driver, &D::FirmwareDownload, nullptr)}),
                    testing::Each(0));
        EXPECT_EQ(ResultOf(driver, &D::get_Progress), 0);
        // Unlike the calls above, reading the totals is allowed during a write and adds one frame
        // of its own.
        EXPECT_EQ(ResultOf(driver, &D::ReadTotals, &negative, &positive), 1);
        PostQuitMessage(0);
        driver.Reset();
        // The running call keeps the object alive, so the DLL must not report that it can be
        // unloaded yet.
        EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
    });

    LONG result = 0;
    EXPECT_EQ(unowned->WriteGPara(array, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(simulated.Inspect().parameters, CountingBlock(7));
    // Nine frames of the write and one from the nested ReadTotals; the refused calls sent nothing.
    EXPECT_EQ(simulated.TakeJournal().size(), 10U);
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
    MSG message;
    // The quit message posted in the callback must no longer be waiting once the write has
    // returned.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(VekDrv, DownloadsFirmwareWhileATimerShowsTheProgress)
{
    Connect();
    // Three version bytes and 2000 more make 2003, which are loaded as blocks of 1024 and 979. The
    // version bytes are part of the image sent.
    WriteFile("firmware.bin", "\x02\x03\x04" + std::string(2000, 'x'));
    // The set keeps each value once and in rising order, however often the timer fires.
    std::set<int> seen;
    const WhenPumped timer([&] { seen.insert(ResultOf(driver, &D::get_Progress)); }, 20);

    EXPECT_EQ(ResultOf(driver, &D::FirmwareDownload, com::Bstr(SysAllocString(L"firmware.bin")).get()), 1);
    EXPECT_THAT(seen, ElementsAre(20, 40, 60, 70, 80, 90, 100));
    std::vector<std::string> expected = {"hold", "ram 0 1024", "ram 1024 979", "run"};
    // After the new firmware starts, the driver connects again by itself, so the journal ends with
    // the same frames as the first handshake.
    std::ranges::copy(handshake, std::back_inserter(expected));
    EXPECT_EQ(simulated.TakeJournal(), expected);
    EXPECT_THAT(LogMessages(), Contains("Adapter Firmware version : 2.3.4"));
    // The modules may still be reporting after the download returns, so the read is tried until it
    // succeeds.
    EXPECT_TRUE(Eventually([&] { return ResultOf(driver, &D::ReadGPara, &out) == 1; }));
}

TEST_F(VekDrv, AnAdapterWithoutFirmwareWorksAfterADownload)
{
    // The device is set to silence and never configured again, so only the download can bring it
    // to answer.
    simulated.Configure(
        {.vendorId = 0x04B4, .productId = 0x6473, .confirmedRequestsOnly = true, .silent = true});
    EXPECT_EQ(ResultOf(driver, &D::DrvConnect, 0, 0), 0xA4);

    WriteFile("firmware.bin", "\x02\x03\x04");
    EXPECT_EQ(ResultOf(driver, &D::FirmwareDownload, com::Bstr(SysAllocString(L"firmware.bin")).get()), 1);
    // No second DrvConnect is made: the download itself has to set up the connection that the read
    // uses.
    ASSERT_TRUE(Eventually([&] { return ResultOf(driver, &D::ReadGPara, &out) == 1; }));
    EXPECT_EQ(Hex(ElementsOf<std::uint8_t>(out, VT_UI1)), Hex(simulated.Inspect().parameters));
}
