/*
 * Checks the driver DLL from the outside, as an installer, a COM client or a script meets it:
 * registry entries, version resource, type information, creation, log file and unloading. Tests
 * named DriverServer run on the shared fixture, whose loaded server creates the objects and whose
 * simulated device answers them. The unload test builds those parts itself, because it has to drop
 * the server while the device and the apartment stay. Tests that go through a script or a second
 * apartment register the DLL first, since COM looks up classes and interfaces in the registry.
 */
#include "tests/end_to_end/driver_fixture.h"

#include <atomic>
#include <thread>

using namespace support;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

using DriverServer = DriverDllTest;

namespace {

/// Each entry is a method with its parameters, or a property's name after "get ", "put " or "both ".
void ExpectMembers(IDispatch& object, const std::vector<std::string>& members)
{
    std::vector<std::string> expected;
    DISPID id = 0;
    // The position in the list is the expected dispatch id, counted from 1. "both RecordMode"
    // stands 14th in the driver's list, so it yields "14 RecordMode() property RecordMode" and "14
    // put RecordMode() property RecordMode", two descriptions that share one id.
    for (const std::string& member : members) {
        const bool isMethod = member.ends_with(')');
        const bool gets = member.starts_with("get ") || member.starts_with("both ");
        const bool puts = member.starts_with("put ") || member.starts_with("both ");
        const std::string name =
            isMethod ? member.substr(0, member.find('(')) : member.substr(member.find(' ') + 1);
        // Captures by reference, so it sees the id as raised for the current member.
        const auto describe = [&](const std::string& head, const char* help) {
            expected.push_back(std::to_string(id).append(" ").append(head).append(help).append(name));
        };
        ++id;
        if (isMethod) {
            describe(member, " method ");
        }
        if (gets) {
            describe(name, "() property ");
        }
        if (puts) {
            describe("put " + name, "() property ");
        }

        // Widening character by character is enough because the member names are plain ASCII.
        const std::wstring wide(name.begin(), name.end());
        EXPECT_EQ(IdOfName(object, wide), id) << name;
        // The accessor spellings must resolve to the id of the property itself. The prefix is
        // lower case here and upper case in the next check, so the lookup has to ignore case. For
        // a method both flags are false, and a prefixed name must be unknown.
        EXPECT_EQ(IdOfName(object, L"get_" + wide), gets ? id : DISPID_UNKNOWN) << name;
        EXPECT_EQ(IdOfName(object, L"PUT_" + wide), puts ? id : DISPID_UNKNOWN) << name;
    }
    // Compares in order and in full, so an extra, missing or moved member fails even when the name
    // lookups above succeed.
    EXPECT_THAT(DescribeMembers(object), ElementsAreArray(expected));
}

} // namespace

TEST_F(DriverServer, Regsvr32WritesAndRemovesEveryEntry)
{
    const std::string library = "{69355C2F-1C79-40F0-B198-62A834042193}";
    const std::vector<std::array<std::string, 3>> classes = {
        {"VekUsbDrv.CVekDrv", "{DFCDF9C8-C652-4F6E-B3B4-FC28AB916793}", ":=CVekDrv Object"},
        {"VekUsbDrv.Test", "{6810BEE3-C8A8-4708-8A4F-7BAD9A9CB0F6}", ":=CTest Object"},
    };
    // The loop below adds the keys of each class, so the check after unregistering covers
    // everything that was inspected here.
    std::vector<std::string> keys = {"AppID\\" + library, "AppID\\VekUsbDrv.DLL", "TypeLib\\" + library};

    ASSERT_TRUE(Register(kDriverDll));
    // In these dumps a leading colon introduces a value, with an empty name for the default value,
    // and a leading backslash introduces a subkey.
    EXPECT_THAT(DumpClassesKey(keys[0]), ElementsAre(":=VekUsbDrv"));
    EXPECT_THAT(DumpClassesKey(keys[1]), ElementsAre(":AppID=" + library));
    // Only one entry is asked for, because registering a type library writes further subkeys
    // beside it.
    EXPECT_THAT(DumpClassesKey(keys[2]), testing::Contains("\\1.0:=VekUsbDrv 1.0 Type Library"));
    for (const auto& [progId, clsid, title] : classes) {
        EXPECT_THAT(DumpClassesKey(progId + ".1"), ElementsAre(title, "\\CLSID:=" + clsid));
        EXPECT_THAT(DumpClassesKey(progId),
                    ElementsAre(title, "\\CLSID:=" + clsid, "\\CurVer:=" + progId + ".1"));
        // The order is free but the set is complete: an entry too many under the class fails as
        // well.
        EXPECT_THAT(DumpClassesKey("CLSID\\" + clsid),
                    UnorderedElementsAre(title, ":AppID=" + library, "\\ProgID:=" + progId + ".1",
                                         "\\VersionIndependentProgID:=" + progId, "\\Programmable",
                                         "\\InprocServer32:=" + DistFile(kDriverDll),
                                         "\\InprocServer32:ThreadingModel=apartment",
                                         "\\TypeLib:=" + library));
        keys.insert(keys.end(), {progId, progId + ".1", "CLSID\\" + clsid});
    }

    ASSERT_TRUE(Unregister(kDriverDll));
    for (const std::string& key : keys) {
        EXPECT_THAT(DumpClassesKey(key), IsEmpty()) << key;
    }
    // The parent key is shared with other software, so unregistering must remove the DLL's own
    // entries and leave the rest.
    EXPECT_THAT(DumpClassesKey("AppID"), testing::Not(IsEmpty()));
}

TEST_F(DriverServer, CarriesItsVersion)
{
    std::vector<char> resource(4096);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    ASSERT_TRUE(GetFileVersionInfoA(DistFile(kDriverDll).c_str(), 0, resource.size(), resource.data()));
    // The root block is returned as a pointer into the buffer, so the buffer must outlive every
    // use of info.
    ASSERT_TRUE(VerQueryValueA(resource.data(), "\\", reinterpret_cast<void**>(&info), &size));
    EXPECT_THAT((std::array{info->dwFileVersionMS, info->dwFileVersionLS, info->dwProductVersionMS,
                            info->dwProductVersionLS}),
                ElementsAre(0x20000, 0, 0x10000, 1));
}

TEST_F(DriverServer, BothInterfacesHaveTheAgreedIdentityAndMembers)
{
    const auto driver = server.Create<IVekDrv>(CLSID_CVekDrv);
    const auto test = server.Create<ITest>(CLSID_CTest);
    EXPECT_TRUE(HasInterface(*driver.Get(), L"{6A3AAB8C-35D2-4FE5-A1AA-65CAC01AEF65}"));
    EXPECT_TRUE(HasInterface(*test.Get(), L"{AC98B2D1-AB27-4FBC-BCDC-5650DA821266}"));

    // The order matters: a member inserted in the middle would shift the dispatch ids of all that
    // follow, and callers that stored an id would reach the wrong member.
    ExpectMembers(*driver.Get(), {"DrvConnect(BusType ComPort Result)",
                                  "DrvDisconnect(Result)",
                                  "ReadGPara(ParamBlk Result)",
                                  "WriteGPara(ParamBlk Result)",
                                  "ReadInfo(InfoBlk Result)",
                                  "DeviceReset(Result)",
                                  "DeviceStartup(Result)",
                                  "StartRecord(Result)",
                                  "StopRecord(Result)",
                                  "CalcRecordInfo(StartIndex Count CalcBlk Result)",
                                  "ClearInfo(Result)",
                                  "get DeviceInfo",
                                  "get CommInfo",
                                  "both RecordMode",
                                  "both RecordSize",
                                  "get RecordCount",
                                  "both FlowIndex",
                                  "get FlowTau",
                                  "get FlowAdc",
                                  "FirmwareDownload(FileName RetVal)",
                                  "get ModulInfo",
                                  "get FlowTime",
                                  "get Progress",
                                  "get AdapterCount",
                                  "get RecordIndex",
                                  "ReadMData(FlowAdc FlowTau TimeStamp Status RetVal)",
                                  "get FlowStat",
                                  "ReadTotals(NegativeCounter PositiveCounter Result)",
                                  "WriteTotals(NegativeCounter PositiveCounter Result)"});
    ExpectMembers(*test.Get(), {"put UsbDebugInfo",
                                "GetFrameString(BufferIndex FrameData TimeStamp RetVal)",
                                "get ReceivedFrames",
                                "get DebugLoops",
                                "FirmwareDownload(FileName RetVal)",
                                "get RecordCount",
                                "get RecordSize",
                                "get AcqLoops",
                                "EnableConverterData(RetVal)",
                                "DisableConverterData(RetVal)",
                                "get RecordReadIndex",
                                "get BadFrames",
                                "SendLongCommand(RetVal)",
                                "SendShortMessage(RetVal)",
                                "GetValues(BufferIndex TimeStamp AdcValue FilteredValue RetVal)",
                                "UsbDeviceReset(RetVal)",
                                "UsbDeviceReconnect(RetVal)",
                                "HangNow(RetVal)",
                                "get UsbIsOpened",
                                "UsbSetInterface(InterfaceNr RetVal)",
                                "SendRequest(GroupByte CommandByte RetVal)",
                                "GetFrameStatus(BufferIndex FrameStatus RetVal)",
                                "ClearAndResetBuffer(RetVal)",
                                "GetAdapterFwVersion(AdapterFwVersion RetVal)",
                                "GetAdapterHwVersion(AdapterHwVersion RetVal)",
                                "UsbDeviceResume(RetVal)",
                                "TestFunc()",
                                "ResetFx1(Stop RetVal)",
                                "ReadHexSwitch(HexSwitch RetVal)",
                                "SendLedRequest(LedByte CommandByte RetVal)",
                                "SendACyclDataRequest(Data RetVal)",
                                "SendACyclDataRequestNoWait(Data RetVal)",
                                "ColdReset(RetVal)"});

    // BusType really is a parameter of DrvConnect, yet asking for both at once fails: the server
    // does not resolve parameter names, so a call with named arguments is not possible. The
    // strings must stay alive here because the second array only points into them.
    std::array<std::wstring, 2> words = {L"DrvConnect", L"BusType"};
    std::array<LPOLESTR, 2> names = {words[0].data(), words[1].data()};
    std::array<DISPID, 2> ids{};
    EXPECT_EQ(driver->GetIDsOfNames(IID_NULL, names.data(), 2, 0, ids.data()), DISP_E_UNKNOWNNAME);
}

TEST_F(DriverServer, ARegistryFailureMakesCreationFail)
{
    WriteLogSettings({});
    // Spoils one value on top of the settings just written. The failure has to come back as an
    // HRESULT from both classes, since an exception must not cross the COM boundary.
    SetLogValue("LogRefresh", "not a number");
    for (const CLSID& clsid : {CLSID_CVekDrv, CLSID_CTest}) {
        com::Ptr<IDispatch> object;
        EXPECT_EQ(server.CreateInstance(clsid, nullptr, IID_IDispatch, object.PutVoid()), E_OUTOFMEMORY);
    }
}

TEST_F(DriverServer, TheLogClosesOnlyWithTheLastDriverCore)
{
    auto survivor = server.Create<IVekDrv>(CLSID_CVekDrv);
    // The temporary object dies at the end of this statement while the survivor lives on. If its
    // end closed the log, the next call could not add its line.
    server.Create<IVekDrv>(CLSID_CVekDrv);
    survivor->put_RecordMode(2);
    EXPECT_EQ(LogMessages().back(), "### put_RecordMode( CYCLIC )");

    survivor.Reset();
    EXPECT_EQ(LogMessages().back(), "---- Ending VekUsbDll ----");
    // Windows normally refuses to delete a file that is still open, so success here shows that the
    // handle was closed too.
    EXPECT_EQ(std::remove("VekUsbDrv_A.log"), 0);
}

TEST(DriverModule, UnloadsAfterUseAndLoadsAgain)
{
    // The simulated device and the apartment are declared before the server and outlive it in
    // every round, because the server needs both until it is unloaded.
    const sim::RemoteDevice simulated;
    const Apartment apartment;
    // The first round shows that the DLL unloads; the later ones show that a fresh load starts
    // properly after that.
    for (int round = 0; round < 3; ++round) {
        {
            const LoadedServer server(kDriverDll);
            EXPECT_EQ(ResultOf(server.Create<ITest>(CLSID_CTest), &ITest::EnableConverterData), 7);
        }
        // A null handle proves that no reference to the module is left, for instance one held by a
        // thread that still runs.
        EXPECT_EQ(GetModuleHandleA(kDriverDll), nullptr);
        EXPECT_EQ(std::remove("VekUsbDrv_A.log"), 0);
    }
}

TEST_F(DriverServer, AScriptCanCallEveryKindOfMember)
{
    ASSERT_TRUE(Register(kDriverDll));
    // The file has to exist before the script starts. Its first three bytes are the version that
    // the script later reports as 3.2.1.
    WriteFile("firmware.bin", "\x03\x02\x01");
    // The script's write reports success, yet the block must equal this copy at the end.
    const sim::Parameters before = simulated.Inspect().parameters;
    // The types are VARIANT tags: 8209 is VT_ARRAY plus VT_UI1 (8192 + 17) and 8196 is VT_ARRAY
    // plus VT_R4 (8192 + 4). The codes 146 and 145 are 0x92 and 0x91 in decimal, the answers to a
    // read without a connection and to a write of an unsuitable array.
    EXPECT_THAT(RunScript("driver.vbs"),
                ElementsAre("not connected: 146 kept True", "connect 1, adapters 1", "read 1 type 8209",
                            "write 1", "script array 145, number 0", "info 1 type 8209", "totals 1 1.5 2000",
                            "start 1 1", "statistics 1 type 8196", "every status arrived as a byte: True",
                            "nothing left: 0 kept", "disconnect 1", "firmware 1", "version 7 3.2.1",
                            "switch 1 9", "frame 1 FA 1 OK Double", "no frame 0 test kept", "done"));
    EXPECT_EQ(simulated.Inspect().parameters, before);
}

TEST_F(DriverServer, AnotherApartmentReachesItThroughAProxy)
{
    ASSERT_TRUE(Register(kDriverDll));
    IStream* stream = nullptr;
    // The driver is a temporary here. The marshalled stream holds its own reference, which keeps
    // the object alive until the other thread unpacks it.
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IVekDrv, server.Create<IVekDrv>(CLSID_CVekDrv).Get(),
                                                    &stream),
              S_OK);

    std::atomic<bool> done = false;
    std::thread other([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // Declaring the proxy inside the condition releases it before CoUninitialize, after which
        // it could no longer be used. The stream is released by the call itself.
        if (com::Ptr<IVekDrv> proxy;
            CoGetInterfaceAndReleaseStream(stream, IID_IVekDrv, proxy.PutVoid()) == S_OK) {
            EXPECT_EQ(ResultOf(proxy, &IVekDrv::DrvConnect, 0, 0), 1);
        }
        CoUninitialize();
        done = true;
    });
    // Calls from the other apartment arrive as window messages on this thread, which owns the
    // object. Without this loop DrvConnect would wait for an answer that cannot come, and the join
    // below would hang.
    EXPECT_TRUE(Eventually([&] {
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
            DispatchMessageA(&message);
        }
        return done.load();
    }));
    other.join();
    // The entry shows that the call reached the real object through the proxy.
    EXPECT_THAT(LogMessages(), testing::Contains("### DrvConnect()"));
}
