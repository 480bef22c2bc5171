/*
 * Drives the NovramManager object, which maps named parameters onto a 232-byte memory image as a
 * configuration file describes. The tests load a description, fill the image byte by byte, let
 * Decoding read the values, change them through the typed setters, and compare the image again
 * after Coding. Problems are shown in message boxes, which a spy collects so that the tests can
 * compare their texts. Other tests cover registration, type information, the trace file, and what
 * happens with unknown names, wrong types, bad addresses and null pointers.
 */
#include "tests/support/com_client.h"
#include "tests/support/message_box_spy.h"

#include <gmock/gmock.h>

#include <TreskoNovramManager.h>

#include <cfloat>
#include <clocale>
#include <cmath>

using namespace support;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using M = INovramManager;

namespace {

constexpr const char* kDll = "TreskoNovramManager.dll";

// The interface takes its input texts as char* without const, so literals and c_str() results pass
// through here.
char* T(const char* text)
{
    return AsParameter(text);
}

class NovramManagerDll : public testing::Test {
protected:
    // The order is fixed: the folder, then the file inside it, then the setup of the memory from
    // what was read. A failed ASSERT leaves only this helper, not the test that called it.
    void Load(const std::string& folder, const char* file)
    {
        EXPECT_EQ(manager->SetPathConfig(T(folder.c_str())), S_OK);
        ASSERT_EQ(ResultOf(manager, &M::SetConfigfile, file), 1);
        EXPECT_EQ(manager->SetConfigurationMemory(), S_OK);
    }

    void LoadExample() { Load(SourceFile("examples"), "converter.ini"); }

    // Writes the description to the working directory and loads it from there, so a test can show
    // its configuration next to its expectations.
    void LoadText(const std::string& content)
    {
        WriteFile("test.ini", content);
        Load(".", "test.ini");
    }

    void SetImage(const Bytes& image)
    {
        // Valid addresses run from 0 to 231. An image shorter than that makes at() throw instead
        // of sending stray bytes.
        for (int address = 0; address < 232; ++address) {
            manager->SetMemory(address, image.at(address));
        }
    }

    // Reads the bytes back through the interface, so it shows what a client would store and not
    // the decoded values.
    Bytes Image()
    {
        Bytes image;
        for (int address = 0; address < 232; ++address) {
            image.push_back(ResultOf(manager, &M::GetMemory, address));
        }
        return image;
    }

    /// "result nr text"
    std::string NextItem(const char* name)
    {
        // Starts at 99 so that a call which leaves the number alone can be told from one that sets
        // it to -1.
        int nr = 99;
        BstrOut text;
        const int result = ResultOf(manager, &M::GetNextItem, name, &nr, text.Put());
        return std::to_string(result) + " " + std::to_string(nr) + " " + text.Text();
    }

    float FactorOf(const char* name, int number)
    {
        // The factor belongs to the selected entry, so the selection has to come first.
        manager->SetSelectedNumber(T(name), number);
        return ResultOf(manager, &M::GetFactorSelectedItem, name);
    }

    // The order of the members matters. They are destroyed in reverse, so the manager is released
    // before its DLL is unloaded, and the apartment closes last.
    Apartment apartment;
    MessageBoxSpy boxes;
    LoadedServer server{kDll};
    com::Ptr<M> manager = server.Create<M>(CLSID_NovramManager);
};

// Builds an image from pieces of hex text placed at their addresses. A piece must end within the
// 232 bytes, as the copy does not check: four bytes at 228 fill it exactly to the end.
Bytes ImageOf(const std::vector<std::pair<int, std::string>>& runs)
{
    // The filler is not zero, so a byte that is wrongly cleared or written between the pieces
    // shows up in a comparison.
    Bytes image(232, 0xEE);
    for (const auto& [address, hex] : runs) {
        std::ranges::copy(FromHex(hex), image.begin() + address);
    }
    return image;
}

} // namespace

TEST(NovramManagerRegistration, Regsvr32WritesAndRemovesEveryEntry)
{
    const std::string clsid = "{96DC0772-30EE-11D6-9F84-0060086D700B}";
    const std::string library = "{619D239E-2FAE-49B7-95F5-6B59534326EB}";
    // Plants a leftover subkey before registering. The complete list expected for the class below
    // does not contain it, so registration has to clear the old key first.
    RegSetKeyValueA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid + "\\Stale").c_str(), "old", REG_SZ, "1", 2);

    ASSERT_TRUE(Register(kDll));
    EXPECT_THAT(DumpClassesKey("Tresko.NovramManager.1"),
                ElementsAre(":=NovramManager Class", "\\CLSID:=" + clsid));
    EXPECT_THAT(
        DumpClassesKey("Tresko.NovramManager"),
        ElementsAre(":=NovramManager Class", "\\CLSID:=" + clsid, "\\CurVer:=Tresko.NovramManager.1"));
    EXPECT_THAT(DumpClassesKey("CLSID\\" + clsid),
                UnorderedElementsAre(":=NovramManager Class", "\\ProgID:=Tresko.NovramManager.1",
                                     "\\VersionIndependentProgID:=Tresko.NovramManager", "\\Programmable",
                                     "\\InprocServer32:=" + DistFile(kDll),
                                     "\\InprocServer32:ThreadingModel=Apartment", "\\TypeLib:=" + library));
    // Registering a type library writes more than these two entries, so only their presence is
    // required.
    EXPECT_THAT(DumpClassesKey("TypeLib\\" + library),
                testing::IsSupersetOf({std::string("\\1.0:=tresko novram manager 1.0 Type Library"),
                                       "\\1.0\\409\\win32:=" + DistFile(kDll)}));

    ASSERT_TRUE(Unregister(kDll));
    for (const std::string& key : {std::string("Tresko.NovramManager"), std::string("Tresko.NovramManager.1"),
                                   "CLSID\\" + clsid, "TypeLib\\" + library}) {
        EXPECT_THAT(DumpClassesKey(key), IsEmpty()) << key;
    }
    // Unregistering again, with nothing left to remove, must still succeed.
    EXPECT_TRUE(Unregister(kDll));
}

TEST(NovramManagerScript, RunsTheWholeExchangeByName)
{
    ASSERT_TRUE(Register(kDll));
    // The entry lines have the form "result nr text". The range 0..6553 comes from a 16-bit field
    // that stores tenths: 65535 / 10, cut to a whole number.
    EXPECT_THAT(RunScript("novram_manager.vbs", SourceFile("examples")),
                ElementsAre("file 1", "size 50", "damping 50 in 0..6553 at 20", "tag [FT-1    ]",
                            "serial 20260417", "tip Damping (s)", "no tip kept", "0 0 m3", "0 1 litre",
                            "-2 2 barrel", "-1 -1 ", "not a selection: -1 kept", "factor 1000", "types 1000",
                            "image 0 70 1", "done"));
}

TEST_F(NovramManagerDll, HasTheAgreedIdentityAndMembers)
{
    EXPECT_TRUE(HasInterface(*manager.Get(), L"{96DC0771-30EE-11D6-9F84-0060086D700B}"));
    // The position gives the dispatch id, counted from 1, so the order must stay as it is.
    const std::vector<std::string> members = {"Coding()",
                                              "Decoding()",
                                              "GetAdress(name result)",
                                              "GetBcdString(name value)",
                                              "GetEditNumber(name number)",
                                              "GetFactorSelectedItem(name result)",
                                              "GetFloat(name value)",
                                              "GetInt(name value)",
                                              "GetMemory(adress mem_byte)",
                                              "GetNextItem(name nr itemname result)",
                                              "GetNumberOfItems(name number)",
                                              "GetRange(name begin end)",
                                              "GetSelectedItemNr(name number)",
                                              "GetString(name value)",
                                              "GetTooltip(name tip)",
                                              "IsBitType(name result)",
                                              "IsEnabled(name result)",
                                              "IsFloatType(name result)",
                                              "IsIntType(name result)",
                                              "IsStringType(name result)",
                                              "SetBcdString(name value)",
                                              "SetBeginItems(name)",
                                              "SetConfigfile(configfile result)",
                                              "SetConfigurationMemory()",
                                              "SetDrive(drivename)",
                                              "SetFloat(name value)",
                                              "SetInt(name value)",
                                              "SetMemory(adress mem_byte)",
                                              "SetPathConfig(path)",
                                              "SetSelectedNumber(name selectedNumber)",
                                              "SetString(name value)",
                                              "EnableLogging()",
                                              "DisableLogging()"};
    const auto described = DescribeMembers(*manager.Get());
    // Stops the test on a wrong count, because the loop and the fixed index below would otherwise
    // reach past the end.
    ASSERT_EQ(described.size(), 33U);
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Compares only the start, since each description goes on with a help text.
        EXPECT_THAT(described[i], testing::StartsWith(std::to_string(i + 1) + " " + members[i]));
    }
    // Index 24 is dispatch id 25, as the list counts from 0 and the ids from 1.
    EXPECT_THAT(described[24],
                testing::EndsWith("method SetDrive, *** OBSOLETE, use only SetPathConfig() ***"));
}

TEST_F(NovramManagerDll, RunsTheWholeExchange)
{
    LoadExample();
    // Loading a description must leave the whole image zero until bytes are set.
    EXPECT_EQ(Image(), Bytes(232, 0));
    // Numbers are stored with the high byte first: 42 48 00 00 is the float 50.0, and 01 F4 is
    // 500, read as 50 because the field counts tenths. The serial number holds two decimal digits
    // per byte.
    SetImage(ImageOf({{0, "42 48 00 00"},
                      {20, "01 F4"},
                      {24, "05"},
                      {32, "E5 1E 0A"},
                      {40, "62 61 72 72 65 6C"},
                      {56, "46 54 2D B3 20 20 20 20"},
                      {228, "20 26 04 17"}}));
    // The getters below rely on this step, which turns the bytes just set into values.
    manager->Decoding();

    BstrOut text;
    EXPECT_EQ(ResultOf(manager, &M::GetFloat, "GEN_size_DN"), 50.0F);
    EXPECT_EQ(ResultOf(manager, &M::GetInt, "GEN_time_constant_tau"), 50);
    EXPECT_EQ(ResultOf(manager, &M::GetInt, "FRQ_F1_pulswidth"), 50);
    EXPECT_EQ(ResultOf(manager, &M::GetSelectedItemNr, "DEV_language"), 2);
    EXPECT_EQ(ResultOf(manager, &M::GetEditNumber, "DEV_language"), 3);
    EXPECT_EQ(ResultOf(manager, &M::GetNumberOfItems, "DEV_language"), 4);
    EXPECT_EQ(ResultOf(manager, &M::GetAdress, "DEV_language"), 34);
    // The text keeps its trailing blanks and passes the byte B3 through unchanged, although it is
    // not ASCII.
    manager->GetString(T("COM_tagnumber_device"), text.Put());
    EXPECT_EQ(text.Text(), "FT-\xB3    ");
    manager->GetBcdString(T("DEV_amplifier_number"), text.Put());
    EXPECT_EQ(text.Text(), "20260417");

    // The text takes 11 characters and a terminator. The four marks behind it must survive, which
    // shows that the call writes nothing beyond the terminator into the caller's buffer.
    std::string tip(16, '#');
    manager->GetTooltip(T("GEN_time_constant_tau"), tip.data());
    EXPECT_EQ(tip, std::string("Damping (s)\0####", 16));

    manager->SetFloat(T("GEN_size_DN"), 10.0F);
    manager->SetInt(T("GEN_time_constant_tau"), 7);
    manager->SetSelectedNumber(T("GEN_time_unit"), 2);
    manager->SetString(T("COM_tagnumber_device"), T("AB"));
    manager->SetBcdString(T("DEV_amplifier_number"), T("123"));
    // The setters reach the image at once, without Coding. The value 7 becomes 70, or 00 46, and
    // "AB" is padded with blanks to eight characters. The digits "123" are packed from the left as
    // 12 30 00 00. Selecting 2 turns E5 into E9: bits 2 and 3 go from 01 to 10 and the other bits
    // stay.
    Bytes expected = ImageOf({{0, "41 20 00 00"},
                              {20, "00 46"},
                              {24, "05"},
                              {32, "E9 1E 0A"},
                              {40, "62 61 72 72 65 6C"},
                              {56, "41 42 20 20 20 20 20 20"},
                              {228, "12 30 00 00"}});
    EXPECT_EQ(Hex(Image()), Hex(expected));

    // Coding writes each parameter anew from its value. DEV_language was read as 2 from the byte
    // 0A, so 02 is written back and bit 3 is lost.
    manager->Coding();
    expected[34] = 0x02; // The ignored bit lies inside the mask.
    EXPECT_EQ(Hex(Image()), Hex(expected));
}

TEST_F(NovramManagerDll, TellsTheTypeOfAParameter)
{
    LoadExample();
    // The digits answer, in this order, whether the parameter is of bit, int, float or string
    // type. The last name holds packed decimal digits, for which all four answers are no.
    for (const auto& [name, expected] : {std::pair{"DEV_language", "1000"},
                                         {"FRQ_F1_pulswidth", "0100"},
                                         {"GEN_gkl", "0010"},
                                         {"DEV_time_unit", "0001"},
                                         {"DEV_amplifier_number", "0000"}}) {
        std::string answers;
        for (const auto test : {&M::IsBitType, &M::IsIntType, &M::IsFloatType, &M::IsStringType}) {
            answers += std::to_string(ResultOf(manager, test, name));
        }
        EXPECT_EQ(answers, expected) << name;
    }
}

TEST_F(NovramManagerDll, ResolvesReferencesInEntryTexts)
{
    LoadText(
        "[GEN_volume_unit]\npos=0\nmask=1\n0=m3\n1=US "
        "gal\n[DEV_volume_unit]\npos=1\nlen=2\n[GEN_gkl]\npos=4\n"
        "[GEN_trigger]\npos=8\nmask=7\n0=plain text\n1=Flow [GEN_volume_unit] /h\n2=Unit [DEV_volume_unit]\n"
        "3=[DEV_time_unit]\n4=a [GEN_gkl] b\n5=[GEN_gkl]\n");
    // These two values are what the references in the entries of GEN_trigger resolve to.
    manager->SetSelectedNumber(T("GEN_volume_unit"), 1);
    manager->SetString(T("DEV_volume_unit"), T("hl"));

    // Moves past the first entry, so that the loop can start at entry 0 only if SetBeginItems
    // really rewinds.
    NextItem("GEN_trigger");
    manager->SetBeginItems(T("GEN_trigger"));
    // A reference is replaced together with the blanks around it: "Flow [GEN_volume_unit] /h"
    // becomes "FlowUS gal/h". The result is 0 for plain text or a bit-type reference, and -2 for a
    // string reference, even when that parameter is not configured and its name stays. A float
    // parameter cannot be inserted and gives -1, so only the number -1 marks the end of the list.
    for (const char* expected : {"0 0 plain text", "0 1 FlowUS gal/h", "-2 2 Unithl", "-2 3 [DEV_time_unit]",
                                 "-1 4 ab", "-1 5 [GEN_gkl]", "-1 -1 "}) {
        EXPECT_EQ(NextItem("GEN_trigger"), expected);
    }
    // A parameter without entries leaves the caller's number untouched, hence the 99.
    EXPECT_EQ(NextItem("GEN_gkl"), "-1 99 ");
}

TEST_F(NovramManagerDll, EvaluatesFactorsInAnyLocale)
{
    // German writes a decimal comma, so a conversion that follows the locale would read "2.5" as
    // 2.
    ASSERT_NE(std::setlocale(LC_ALL, "German"), nullptr);
    LoadText(
        "[GEN_size_DN]\npos=0\n[GEN_gkl]\npos=4\n[DEV_language]\npos=9\n"
        "[GEN_trigger]\npos=8\nmask=15\n0=a,2.5\n1=b,[GEN_size_DN]\n2=c,10.5/[GEN_size_DN]\n3=d,1/[GEN_gkl]\n"
        "4=e,3/[FOO]\n5=f,[FRQ_F1_max]\n6=g\n*=h,-0.5\n");
    manager->SetFloat(T("GEN_size_DN"), 4.0F);

    // The factor follows the comma of an entry and may refer to a float parameter: with
    // GEN_size_DN at 4, entry 2 gives 10.5 / 4 = 2.625. GEN_gkl is still zero, so entry 3 divides
    // by zero and gives infinity. An unknown divisor counts as 1 after a message. Number 12 has no
    // entry of its own and takes the one marked with an asterisk.
    const std::vector<std::tuple<int, float, std::vector<std::string>>> cases = {
        {0, 2.5F, {}},
        {1, 4.0F, {}},
        {2, 2.625F, {}},
        {3, INFINITY, {}},
        {4, 3.0F, {"stop|error|Called incorrect Floattype sectionname for factor"}},
        {5, 1.0F, {"stop|Error|Called incorrect Floattype sectionname: FRQ_F1_max"}},
        {6, 1.0F, {"stop|Error|Called Bittype sectionname: GEN_trigger without configured factor"}},
        {12, -0.5F, {}},
    };
    for (const auto& [number, factor, shown] : cases) {
        // Exact comparison works because these factors have an exact binary form.
        EXPECT_EQ(FactorOf("GEN_trigger", number), factor) << number;
        EXPECT_EQ(boxes.Take(), shown) << number;
    }
    EXPECT_EQ(FactorOf("DEV_language", 0), 0.0F);
    // The locale belongs to the whole process, so it is set back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST_F(NovramManagerDll, WarnsAndFallsBackForANameThatIsNotConfigured)
{
    // A name this long must appear uncut in the message, so no fixed short buffer may stand in its
    // way.
    const std::string name(300, 'x');
    const auto expectWarning = [&](const std::string& fallback) {
        // Asks for exactly one box, so each call below has to be followed by its own check.
        EXPECT_THAT(boxes.Take(),
                    ElementsAre("warning|Warning|Sectionname: " + name + " is not configured\n" + fallback));
    };

    // The fallback differs from member to member, and the message names the value that is
    // returned.
    const std::vector<std::tuple<decltype(&M::GetInt), int, std::string>> integers = {
        {&M::GetAdress, 0, "Returns 0"},
        {&M::GetEditNumber, -1, "Returns -1"},
        {&M::GetInt, 1, "Returns 1"},
        {&M::GetNumberOfItems, 0, "Returns 0"},
        {&M::GetSelectedItemNr, -1, "Returns -1"},
        {&M::IsBitType, 0, "0"},
    };
    for (const auto& [member, value, fallback] : integers) {
        EXPECT_EQ(ResultOf(manager, member, name.c_str()), value);
        expectWarning(fallback);
    }
    for (const auto member : {&M::GetFloat, &M::GetFactorSelectedItem}) {
        EXPECT_EQ(ResultOf(manager, member, name.c_str()), 1.0F);
        expectWarning("Returns 1.0");
    }

    // Starts at 0, so the 1 checked below must have been written by the call.
    int begin = 0;
    EXPECT_EQ(ResultOf(manager, &M::GetRange, name.c_str(), &begin), 2);
    EXPECT_EQ(begin, 1);
    expectWarning("Returns 1 and 2");
    EXPECT_EQ(NextItem(name.c_str()), "-1 -1 <null>");
    expectWarning("Returns -1");

    BstrOut text;
    manager->GetString(T(name.c_str()), text.Put());
    EXPECT_EQ(text.Text(), "<null>");
    expectWarning("");
    // A setter has nothing to return, so its warning ends after the line break.
    manager->SetInt(T(name.c_str()), 1);
    expectWarning("");
}

TEST_F(NovramManagerDll, RefusesAddressesOutsideTheImage)
{
    // These are the nearest addresses on either side of the valid range 0 to 231.
    for (const int address : {-1, 232}) {
        EXPECT_EQ(manager->SetMemory(address, 1), S_OK);
        EXPECT_EQ(ResultOf(manager, &M::GetMemory, address), 0);
        // One box comes from the write and one from the read. The write still returns S_OK, so a
        // caller cannot tell the failure from the HRESULT.
        EXPECT_EQ(boxes.Take(), std::vector<std::string>(2, "stop|error|adress outside range"));
    }
    EXPECT_EQ(Image(), Bytes(232, 0));
}

TEST_F(NovramManagerDll, ACallOfTheWrongTypeLeavesTheImageAlone)
{
    LoadExample();
    SetImage(ImageOf({}));
    manager->EnableLogging();

    // Each of these five calls names a parameter of another type. The image is filled with EE
    // throughout, so even a single written byte would show.
    manager->SetInt(T("GEN_gkl"), 1);
    manager->SetFloat(T("FRQ_F1_pulswidth"), 1.0F);
    manager->SetString(T("DEV_amplifier_number"), T("1"));
    manager->SetBcdString(T("DEV_language"), T("1"));
    manager->SetSelectedNumber(T("DEV_time_unit"), 1);
    EXPECT_EQ(Image(), ImageOf({}));
    // A getter of the wrong type returns the smallest value of its own kind: INT_MIN here, and
    // FLT_MIN, a tiny positive number, for a float.
    EXPECT_EQ(ResultOf(manager, &M::GetInt, "GEN_size_DN"), INT_MIN);
    EXPECT_EQ(ResultOf(manager, &M::GetFloat, "DEV_language"), FLT_MIN);
    EXPECT_EQ(ResultOf(manager, &M::IsEnabled, "FOO"), 0);
    manager->DisableLogging();
    ResultOf(manager, &M::IsEnabled, "UNREPORTED");
    // Of the five setters only SetInt leaves a line: the one for DEV_language follows that of
    // GEN_size_DN, so it comes from GetFloat. The name asked for after DisableLogging is missing.
    EXPECT_THAT(Lines(ReadFile("TreskoReport.txt")),
                ElementsAre("Error: [GEN_gkl] is not supported. Call from client",
                            "Error: [GEN_size_DN] is not supported. Call from client",
                            "Error: [DEV_language] is not supported. Call from client",
                            "Error: [FOO] is not supported. Call from client"));

    // A new object empties the trace files and switches logging off for all.
    manager->EnableLogging();
    server.Create<M>(CLSID_NovramManager);
    ResultOf(manager, &M::IsEnabled, "FOO");
    EXPECT_EQ(ReadFile("TreskoReport.txt"), "");
}

TEST_F(NovramManagerDll, NullTextsAreEmptyAndNullOutputsRefused)
{
    LoadExample();
    EXPECT_EQ(manager->SetString(T("DEV_time_unit"), nullptr), S_OK);
    // The null text counts as empty, so the field is filled with blanks from its first byte on.
    EXPECT_EQ(ResultOf(manager, &M::GetMemory, 48), ' ');
    EXPECT_EQ(ResultOf(manager, &M::GetInt, nullptr), 1);
    // A null name is looked up as an empty one, which leaves two blanks in the message where the
    // name would stand.
    EXPECT_THAT(boxes.Take(), ElementsAre("warning|Warning|Sectionname:  is not configured\nReturns 1"));
    EXPECT_EQ(manager->SetDrive(nullptr), S_OK);
    EXPECT_EQ(manager->SetPathConfig(nullptr), S_OK);
    EXPECT_EQ(ResultOf(manager, &M::SetConfigfile, nullptr), 0);

    int number = 0;
    char* name = T("DEV_language");
    // One missing output is enough to refuse the call, even when the others are given, as with
    // GetRange and GetNextItem.
    for (const HRESULT result :
         {manager->GetInt(name, nullptr), manager->GetMemory(0, nullptr), manager->GetString(name, nullptr),
          manager->GetTooltip(name, nullptr), manager->GetRange(name, &number, nullptr),
          manager->GetNextItem(name, &number, nullptr, &number)}) {
        EXPECT_EQ(result, E_POINTER);
    }
}
