/*
 * Loads small ini texts into the configuration and checks what reaches its items, its two log
 * files and the coded memory image. The fixture writes each text under a new number and loads it
 * into the same config, so a second load within a test is a reload. The cases go from path
 * composition through key parsing and tracing to the order of coding and a randomised run. The log
 * switch is global, so a test that turns it off relies on the next fixture to restore it.
 */
#include "novram_manager/config/novram_config.h"
#include "novram_manager/items/parameter_names.h"
#include "novram_manager/text/trace_files.h"
#include "tests/support/basics.h"
#include "tests/support/message_box_spy.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <random>

using namespace novram;
using namespace support;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class Config : public testing::Test {
protected:
    Config() { loggingEnabled = true; }

    // A failed assertion leaves only this helper, so the calling test goes on with whatever an
    // earlier load left in config.
    void Load(const std::string& content)
    {
        // A new name each time: the profile API may cache a file.
        const std::string name = std::to_string(++m_loads) + ".ini";
        WriteFile(name, content);
        config.SetPathConfig(".");
        ASSERT_TRUE(config.SetConfigfile(name));
        config.Load();
    }

    static std::vector<std::string> Report() { return Lines(ReadFile("TreskoReport.txt")); }

    MessageBoxSpy boxes;
    NovramConfig config;

private:
    int m_loads = 0;
};

} // namespace

TEST(IniFile, ComposesThePathAfreshAndNeverCutsIt)
{
    std::filesystem::create_directory("cfg");
    WriteFile("cfg\\a.ini", "[S]\nk=v\n");
    const std::string folder = std::filesystem::absolute("cfg").string();
    std::string padded = folder + "\\";
    // The folder fills 254 characters, so the five of a.ini make exactly 259, the longest path
    // that opens; one more character in name or folder must fail.
    padded.resize(259 - 5, '\\');

    const std::vector<std::tuple<std::string, std::string, std::string, bool>> cases = {
        {"Q:", folder, "a.ini", true},
        {folder.substr(0, 2), folder.substr(2) + "\\", "a.ini", true},
        {"Q:", folder.substr(2), "a.ini", false},
        {"", "", "cfg\\a.ini", false}, // That is \cfg\a.ini.
        {"", padded, "a.ini", true},
        {"", padded, "a.ini2", false}, // Cut to 259 characters, it would name a.ini.
        {"", padded + "\\", "a.ini", false},
        {"", "cfg", "missing.ini", false},
        {"", "cfg", "a.ini", true},
    };
    IniFile file;
    for (const auto& [drive, path, name, opens] : cases) {
        file.SetDrive(drive);
        file.SetPath(path);
        EXPECT_EQ(file.SetConfigfile(name), opens) << drive << path << name;
        EXPECT_EQ(file.ReadValue("S", "k") == "v", opens) << drive << path << name;
    }
    EXPECT_FALSE(FileExists("cfg\\missing.ini"));

    // A changed path takes effect only at the next SetConfigfile, so the file of the last case is
    // still read.
    file.SetPath("elsewhere");
    EXPECT_THAT(file.ReadSectionNames(), ElementsAre("S"));
}

// Each key acts on the end reached so far, which starts at 255 for one byte. len=2 then div=10
// gives 65535 / 10 = 6553, while a later len sets 65535 anew. div before mul loses the remainder:
// 255 / 10 = 25, times 10 is 250. A len of 4294967298, which would wrap to 2, changes nothing. In
// the last case 16777215 * 65536 keeps its low 32 bits, 0xFFFF0000.
TEST_F(Config, KeysTakeEffectInFileOrder)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"tip=t", 255},          {"len=2\ndiv=10", 6553}, {"div=10\nlen=2", 65535},
        {"div=10\nmul=10", 250}, {"mul=10\ndiv=10", 255}, {"len=0", 255},
        {"len=233", 255},        {"len=4294967298", 255}, {"len=3\nmul=65536", -65536},
    };
    for (const auto& [keys, expectedEnd] : cases) {
        Load("[FRQ_F1_max]\n" + keys + "\n");
        int begin = -1;
        int end = -1;
        config.GetRange("FRQ_F1_max", begin, end);
        EXPECT_EQ(std::pair(begin, end), std::pair(0, expectedEnd)) << keys;
    }
    EXPECT_THAT(Report(), IsEmpty());
}

// 231 is the last byte of the image, and 4294967296 would wrap to 0. Only the start counts here:
// the four bytes of this float do not fit at 231, yet it is enabled.
TEST_F(Config, OnlyAnAddressInsideTheImageEnablesAnItem)
{
    for (const std::string pos : {"231", "232", "-1", "1a", "", "4294967296"}) {
        Load("[GEN_gkl]\npos=" + pos + "\n");
        EXPECT_EQ(config.IsEnabled("GEN_gkl"), pos == "231") << pos;
    }
    EXPECT_THAT(Report(), IsEmpty());
}

// A decimal ignore has no effect, whereas h08 turns 0x0F into 7. Masks above 255 become zero, even
// h10000000F and 4294967311, which would wrap to 15.
TEST_F(Config, MasksAreDecimalOrHexadecimalAndIgnoreBitsHexadecimalOnly)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"mask=15", 15},  {"mask=hF", 15},        {"mask=15\nignore=8", 15}, {"mask=15\nignore=h08", 7},
        {"mask=h10F", 0}, {"mask=h10000000F", 0}, {"mask=4294967311", 0},
    };
    for (const auto& [keys, number] : cases) {
        Load("[GEN_trigger]\npos=0\n0=off\n" + keys + "\n");
        config.DecodeAll({0x0F});
        EXPECT_EQ(config.bitList.GetSelectedItemNr("GEN_trigger"), number) << keys;
        EXPECT_EQ(boxes.Take().size(), number == 0 ? 1U : 0U) << keys;
    }
}

// Section names are case-sensitive, so dev_device_type is refused although DEV_device_type exists.
// A number over a bracketed name passes as a factor, [a]/[b] does not. FRQ_F1_max has no use for
// mask or numbered entries and skips them without a report line.
TEST_F(Config, TracesWhatItTookAndReportsWhatItDropped)
{
    Load("[dev_device_type]\npos=1\n"
         "[GEN_trigger]\npos=17\nPOZ=1\n256=x\n007=A, "
         "1.5\n1=A,x\n2=B,10/[GEN_size_DN]\n3=C,[a]/[b]\n*=Zero,,Span\n"
         "[FRQ_F1_max]\ndiv=0\nmul=2147483648\nmask=1\n4=D,1\n5=E,x\n");

    EXPECT_THAT(Report(), ElementsAre("Warning: [dev_device_type] not supported",
                                      "Error: [GEN_trigger] key 'POZ' not supported",
                                      "Error: [GEN_trigger] key '256' not supported",
                                      "Error: [GEN_trigger] '1' expects float format",
                                      "Error: [GEN_trigger] '3' expects float format",
                                      "Error: [FRQ_F1_max] 'div' expects integer value",
                                      "Error: [FRQ_F1_max] 'mul' expects integer value"));

    auto settings = Lines(ReadFile("TreskoSettings.txt"));
    ASSERT_EQ(settings.size(), 88U + 4U);
    EXPECT_EQ(settings[0], "[DEV_device_type] selected item = -1");
    EXPECT_THAT(std::vector(settings.begin() + 87, settings.end()),
                ElementsAre("[GEN_clip_filter] selected item = -1", "[GEN_trigger] pos = 17",
                            "[GEN_trigger] 7 = A,1.5", "[GEN_trigger] 2 = B,10/[GEN_size_DN]",
                            "[GEN_trigger] 0 = Zero, Span,NO_FACTOR"));

    loggingEnabled = false;
    config.Load();
    EXPECT_EQ(Lines(ReadFile("TreskoSettings.txt")), settings);
}

// The lists are coded as bits, integers, floats, strings, BCD, here the reverse of the file. Byte
// 1 thus goes from 09 to 11, byte 2 from 22 to 40, byte 3 from 49 to 61 and byte 4 from 62 to 77.
TEST_F(Config, LaterListsWinOverlapsWhateverTheFileOrder)
{
    Load("[DEV_amplifier_number]\npos=4\n[DEV_time_unit]\npos=3\nlen=2\n[GEN_gkl]\npos=2\n"
         "[FRQ_F1_max]\npos=1\nlen=2\n[GEN_trigger]\npos=1\nmask=hFF\n9=x\n[DEV_language]\npos=0\nmask="
         "hFF\n8=x\n");
    config.intList.SetInt("FRQ_F1_max", 0x1122);
    config.floatList.SetFloat("GEN_gkl", 3.14159274F);
    config.stringList.SetString("DEV_time_unit", "ab");
    config.bcdList.SetBcdString("DEV_amplifier_number", "77");
    config.intList.SetInt("FRQ_F2_max", 0x55); // Not placed.

    MemoryImage image{};
    config.CodeAll(image);
    EXPECT_EQ(Hex(std::span(image).first(7)), "08 11 40 61 77 DB 00");
}

TEST_F(Config, AReloadLeavesNothingOfTheEarlierOneAndAValidCursor)
{
    int nr = 0;
    std::string text;
    std::string factor;
    Load("[GEN_trigger]\npos=3\ntip=old\n0=a\n1=b\n*=c\n");
    // Moves the cursor past the last entry; kept over the reload, it would point at entries that
    // are gone.
    while (config.bitList.GetNextItem("GEN_trigger", nr, text, factor) == 0) {
    }

    Load("[GEN_trigger]\n5=new\n");
    EXPECT_FALSE(config.IsEnabled("GEN_trigger"));
    EXPECT_EQ(config.GetTip("GEN_trigger"), "");
    EXPECT_EQ(config.bitList.GetEditNumber("GEN_trigger"), -1);
    EXPECT_EQ(config.bitList.GetNextItem("GEN_trigger", nr, text, factor), 0);
    EXPECT_EQ(text, "new");
}

TEST_F(Config, GarbledFilesNeverCrashTheLoaderOrTheCodings)
{
    boxes.Suppress();
    loggingEnabled = false;
    const std::string sound = ReadFile(SourceFile("examples/converter.ini"));
    ASSERT_FALSE(sound.empty());
    const std::vector<std::string> splinters = {
        "[",
        "]",
        "=",
        ",",
        "/",
        "\n",
        "*=",
        "h",
        "-",
        "\xFF",
        std::string(1, '\0'),
        "99999999999",
        std::string(7000, '7'),
        "\nlen=232\n",
        "\nlen=5\n",
        "\npos=231\n",
        "\ndiv=0\n",
        "\nmul=2147483647\n",
        "\nmask=0\n",
        "\n9=[GEN_time_unit]\n",
    };
    // The fixed seed and plain modulus produce the same garbled files in every run, so a failing
    // round can be repeated.
    std::mt19937 random(20261226);

    for (int round = 0; round < 200; ++round) {
        std::string garbled = sound;
        for (int edit = 0; edit < 30; ++edit) {
            const std::size_t at = random() % garbled.size();
            const std::size_t cut = random() % 4;
            garbled.replace(at, cut, splinters[random() % splinters.size()]);
        }
        Load(garbled);

        MemoryImage image;
        // std::ref advances the engine itself; a copy would hand out numbers that the next round
        // draws again.
        std::ranges::generate(image, std::ref(random));
        config.DecodeAll(image);
        config.CodeAll(image);
        for (const std::string_view name : BitParameterNames) {
            int nr = 0;
            std::string text;
            std::string factor;
            while (config.bitList.GetNextItem(std::string(name), nr, text, factor) != -1) {
            }
        }
    }
}
