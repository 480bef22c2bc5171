#include "Src/BB_Exception.h"
#include "tests/support/logging_test.h"

#include <filesystem>
#include <regex>
#include <thread>

using namespace support;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

using Log = FreshLogTest;
constexpr const char* kEnabled = "Stelvane logging enabled.";

TEST_F(Log, ARecordHasItsNineColumnsAndEscapesNothing)
{
    EXPECT_EQ(BB_TimeStamp({2026, 4, 0, 3, 9, 5, 7, 42}).Format(), "2026-04-03,09:05:07:042");

    BB_LOG_INFO("before Init");
    EXPECT_TRUE(std::filesystem::is_empty("."));
    StartLog();
    std::thread([] {
        BB_Log::GetInstance()->RegisterThread("t.cpp", 1, "First");
        BB_Log::GetInstance()->RegisterThread("t.cpp", 2, "Second");
        BB_Log::GetInstance()->Log("a\\b\\c.cpp", 12, SEVERITY_SEVERE, 0xC00000AB, "say \"%s\", twice", "hi");
    }).join();

    const auto lines = Lines(ReadFile("VekUsbDrv_A.log"));
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_THAT(lines[0], EndsWith(",,caller.cpp,7,\"Stelvane logging enabled.\""));
    EXPECT_THAT(lines[1], EndsWith(",,t.cpp,1,\"Thread 'First' is started.\""));
    const std::regex record(
        R"(\d{4}-\d\d-\d\d,\d\d:\d\d:\d\d:\d{3},c00000ab,severe,[0-9A-F]{8},First,c.cpp,12,"say "hi", twice")");
    EXPECT_TRUE(std::regex_match(lines[3], record)) << lines[3];
}

TEST_F(Log, FiltersBySeverityAndMask)
{
    struct Case {
        LogSettings settings;
        int severity;
        unsigned long mask;
        bool written;
    };
    const std::vector<Case> cases = {
        {{.severity = 1}, 0, 0, false},
        {{.severity = 0}, -1, 0, false},
        {{.severity = 2}, 7, 0, true},
        {{.severity = 3}, 0, 0, true},
        {{.debugMask = 0x40000000, .filter = 1}, 1, 0x40000000, true},
        {{.debugMask = 0x40000000, .filter = 1}, 1, 0xC0000000, false},
        {{.debugMask = 0, .filter = 1}, 1, 0, true},
        {{.debugMask = 0, .filter = 0}, 1, 0x80000000, true},
    };
    for (const Case& c : cases) {
        StartLog(c.settings);
        BB_LOG(c.severity, c.mask, "line");
        CloseLog();
        EXPECT_EQ(std::ranges::count(LogMessages(), "line"), c.written ? 1 : 0) << &c - cases.data();
        std::remove("VekUsbDrv_A.log");
    }
}

TEST_F(Log, OverlongMessagesAreReplacedNotCut)
{
    StartLog();
    // 23 + 8 + 7 + 8 + 0 + 1 + 1 characters, 7 commas, 2 quotes and the line feed leave 966.
    for (const int length : {966, 967}) {
        BB_Log::GetInstance()->Log("f", 1, SEVERITY_DEFAULT, 0, "%s", std::string(length, 'x').c_str());
    }
    EXPECT_THAT(LogMessages(), ElementsAre(kEnabled, std::string(966, 'x'),
                                           "LOG ERROR: This log entry exceeded 1024 chars."));

    const std::string longest(1023, 'y');
    EXPECT_EQ(BB_Exception("f", 1, 9, "%s", longest.c_str()).what(), longest);
    const BB_Exception replaced("a\\f", 1, 9, "%s!", longest.c_str());
    EXPECT_STREQ(replaced.GetFile(), "f");
    EXPECT_EQ(LogMessages().back(), "Exception failure: LOG ERROR: This failure entry exceeded 1024 chars.");
}

TEST_F(Log, NamesItsFilesAfterTheSetting)
{
    const std::string rooted = std::filesystem::absolute("rooted").string().substr(2);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.b.text", "a.b_A.text"},
        {"plain", "plain_A"},
        {"new.dir\\name", "new.dir\\name_A"},
        {rooted + "\\x.log", "rooted\\x_A.log"},
    };
    for (const auto& [setting, file] : cases) {
        StartLog({.fileName = setting});
        EXPECT_THAT(LogMessages(file), ElementsAre(kEnabled)) << setting;
        CloseLog();
    }
}

TEST_F(Log, AFailedReadKeepsWhatWasReadAndASecondInitChangesNothing)
{
    InitLog();
    WriteLogSettings({});
    InitLog();
    EXPECT_THAT(LogMessages("default_A.log"), ElementsAre("Failed to read log settings in registry."));
    EXPECT_FALSE(FileExists("VekUsbDrv_A.log"));

    CloseLog();
    SetLogValue("LogFilter", "not a number");
    InitLog();
    EXPECT_THAT(LogMessages("VekUsbDrv.log_A.log"),
                ElementsAre("Failed to read log settings in registry.", kEnabled));
}

TEST_F(Log, AlternatesBetweenTwoFilesAndSharesOnlyTheFirst)
{
    WriteFile("VekUsbDrv_A.log", "\"" + std::string(500, 'o') + "\"\r\n");
    WriteFile("VekUsbDrv_B.log", "\"old\"\r\n");
    const std::string filler(200, '.');
    StartLog({.fileSize = 200, .severity = 1});

    BB_LOG_INFO("1"); // What the file held before does not count.
    EXPECT_EQ(std::fopen("VekUsbDrv_A.log", "a"), nullptr);
    BB_LOG_INFO("2%s", filler.c_str());
    BB_LOG_INFO("3");
    EXPECT_THAT(LogMessages(), ElementsAre(std::string(500, 'o'), "1", "2" + filler));
    EXPECT_EQ(std::fopen("VekUsbDrv_B.log", "r"), nullptr);

    BB_LOG_INFO("4%s", filler.c_str());
    BB_LOG_INFO("5");
    CloseLog();
    EXPECT_THAT(LogMessages("VekUsbDrv_B.log"), ElementsAre("3", "4" + filler));
    EXPECT_THAT(LogMessages(), ElementsAre("5"));
}

TEST_F(Log, AWriterCountsItsOwnBytesAndOpensTheFileWhenItIsFree)
{
    BB_FileHandler first;
    BB_FileHandler second;
    first.SetFileName("shared.txt");
    second.SetFileName("shared.txt");
    first.Write("abc\n");
    second.Write("lost\n");
    EXPECT_TRUE(first.Exceeds(4));
    EXPECT_FALSE(first.Exceeds(5));
    EXPECT_FALSE(second.Exceeds(0));

    first.Close();
    EXPECT_EQ(first.FileSize(), 5);
    second.Write("def\n");
    EXPECT_EQ(ReadFile("shared.txt"), "abc\r\ndef\r\n");
}

TEST_F(Log, ThePermanentReferenceGoesOnlyOnceAndAUserKeepsTheLogAlive)
{
    StartLog();
    {
        const auto user = BB_Log::GetInstance();
        CloseLog();
        CloseLog();
        EXPECT_EQ(BB_Log::GetInstance().Get(), user.Get());
        user->Log("f", 1, SEVERITY_DEFAULT, 0, "still open");
    }
    BB_LOG_INFO("to a new log without a file");
    EXPECT_THAT(LogMessages(), ElementsAre(kEnabled, "still open"));
    EXPECT_EQ(std::remove("VekUsbDrv_A.log"), 0);
}

TEST_F(Log, ThreadsLogWholeLinesWhileTheLogIsReleasedAndMadeAgain)
{
    WriteLogSettings({.severity = 1});
    std::atomic<int> written = 0;
    std::atomic<bool> stop = false;
    std::vector<std::thread> writers(3);
    for (std::thread& writer : writers) {
        writer = std::thread([&] {
            while (!stop) {
                BB_LOG_INFO("a whole line");
                ++written;
                Sleep(1);
            }
        });
    }
    for (int round = 0; round < 150; ++round) {
        InitLog();
        const int before = written;
        EXPECT_TRUE(Eventually([&] { return written > before + 3; }));
        CloseLog();
        CloseLog();
    }
    stop = true;
    std::ranges::for_each(writers, &std::thread::join);
    CloseLog();

    EXPECT_THAT(LogMessages(), testing::AllOf(testing::Not(IsEmpty()), testing::Each("a whole line")));
    EXPECT_EQ(std::remove("VekUsbDrv_A.log"), 0) << "a log object was leaked with its file open";
}
