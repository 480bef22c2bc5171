#include "Src/BB_Exception.h"
#include "Src/BB_RegistryHandler.h"
#include "tests/support/logging_test.h"

using Registry = support::FreshLogTest;

namespace {

std::string FailureOf(const std::function<void()>& operation)
{
    try {
        operation();
        return "none";
    } catch (const BB_Exception& exception) {
        return std::to_string(exception.GetCode()) + " " + exception.what();
    }
}

} // namespace

TEST_F(Registry, ReadsBackWhatItWroteAndNamesEachFailure)
{
    BB_RegistryHandler registry;
    registry.SetRoot(0);
    registry.SetRoot(2);
    registry.SetKey("A\\B");
    EXPECT_FALSE(registry.ValueExists("number"));
    EXPECT_EQ(FailureOf([&] { registry.WriteDword("number", 1); }),
              "9 Failed to write to registry key (A\\B).");

    registry.CreateKey("A\\B");
    registry.WriteDword("number", 0x80000001);
    registry.WriteString("fits", std::string(254, 'x'));
    registry.WriteString("long", std::string(255, 'x'));
    EXPECT_EQ(registry.ReadDword("number"), 0x80000001);
    EXPECT_EQ(registry.ReadString("fits"), std::string(254, 'x'));
    EXPECT_FALSE(registry.ValueExists("long"));

    EXPECT_EQ(FailureOf([&] { registry.ReadString("long"); }), "9 Failed to queuery registry key (A\\B).");
    EXPECT_EQ(FailureOf([&] { registry.ReadString("number"); }), "9 Key does not exist.");
    registry.DeleteValue("number");
    EXPECT_EQ(FailureOf([&] { registry.ReadDword("number"); }), "9 Failed to queuery registry key (A\\B).");
    EXPECT_EQ(FailureOf([&] { registry.DeleteValue("number"); }),
              "9 Failed to delete registry value from key (A\\B).");
    EXPECT_EQ(FailureOf([&] { registry.CreateKey("\\C"); }).substr(0, 31), "9 Failed to create registry key");
}
