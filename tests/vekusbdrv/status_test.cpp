#include "tests/support/logging_test.h"
#include "tests/vekusbdrv/frame_builders.h"
#include "vekusbdrv/status/comminfo.h"
#include "vekusbdrv/status/moduleinfo.h"

using namespace support;
using testing::ElementsAre;

using Status = LoggingTest;

TEST_F(Status, AFaultStaysUntilResetAndOnlyChangesAreLogged)
{
    CCommInfo info;
    EXPECT_EQ(info.GetInfo(), 0x01);
    for (const bool failed : {false, false, true, false}) {
        info.Update(failed);
    }
    info.Reset();
    EXPECT_EQ(info.GetInfo(), 0x01);
    EXPECT_THAT(LogMessages(),
                ElementsAre(testing::_, "Changed CommInfo     (b00000000)",
                            "Changed CommInfo     (b00010001)", "Changed CommInfo     (b00010000)"));
}

TEST_F(Status, ModuleFramesBelongToTheModuleThatTheLastMeasurementNamed)
{
    const std::vector<std::tuple<std::string, int, int>> steps = {
        {"1B 00 00 01 01 00", 0x00, 0x00}, // No measurement yet: module 0.
        {"2B", 0x00, 0x00},
        {"1F 00 00 01 00 00", 0x08, 0x01},
        {"18 00 00 00 02 00", 0x08, 0x05}, // The earlier bit stays.
        {"29", 0x08, 0x05},
        {"18 00 F0 00 00 00 00", 0x0A, 0x05}, // Too long to be stored.
        {"2F", 0x0A, 0x05},
        {"18 11 35 01 44 55", 0x8A, 0x3D},
    };
    CModuleInfo info;
    for (const auto& [hex, modules, status] : steps) {
        info.Update(VekFrameOf(hex));
        EXPECT_EQ(info.GetInfo(), modules) << hex;
        EXPECT_EQ(info.GetStatus(), status) << hex;
    }
    EXPECT_EQ(Hex(info.GetModuleData(7)), "11 35 01 44 55");

    info.Clear();
    info.Update(VekFrameOf("18 00 00 00 00 00"));
    const auto messages = LogMessages();
    EXPECT_THAT(std::vector(messages.end() - 3, messages.end()),
                ElementsAre("Changed ModuleStatus (b00111101)", "Changed ModuleInfo   (b00000000)",
                            "Changed ModuleStatus (b00000000)"));
}
