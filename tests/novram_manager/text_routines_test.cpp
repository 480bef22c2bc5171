/*
 * Checks the parsing helpers with tables of inputs at the edges of what they accept: separators,
 * number ranges, float shapes and brackets.
 */
#include "novram_manager/text/text_routines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace novram;

// A doubled comma stands for a comma and a space in the text, so A,,B,2 splits after B. A comma at
// either end does not split, and both outputs are overwritten even when empty.
TEST(TextRoutines, SplitsAnEntryAtItsFirstSingleComma)
{
    const std::vector<std::array<std::string, 3>> cases = {
        {"a,1.5", "a", "1.5"},
        {"A,,B,2", "A, B", "2"},
        {"Zero,,Span", "Zero, Span", ""},
        {",x", ",x", ""},
        {"x,", "x,", ""},
        {"a,1,2", "a", "1,2"},
        {"a,,,2", "a, ", "2"},
        {"", "", ""},
    };
    for (const auto& [value, expectedText, expectedFactor] : cases) {
        std::string text = "stale";
        std::string factor = "stale";
        SplitEntry(value, text, factor);
        EXPECT_EQ(text, expectedText) << value;
        EXPECT_EQ(factor, expectedFactor) << value;
    }
}

// The limit is the value, not the digit count: h00000000001 is 1, while h100000001 is refused
// instead of wrapping to 1. A space among hexadecimal digits counts as 0.
TEST(TextRoutines, ReadsIntegersWithoutWrapping)
{
    const std::vector<std::pair<const char*, int>> cases = {
        {"hFF", 255}, {"H0f", 15}, {"h", 0},          {"h1 0", 0x100},    {"hG1", -1},
        {"FF", -1},   {"", -1},    {"h80000000", -1}, {"h100000001", -1}, {"h00000000001", 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseHex(text), value) << text;
    }
    EXPECT_EQ(ParseDecimal("007"), 7);
    EXPECT_EQ(ParseDecimal("2147483647"), 2147483647);
    for (const char* text : {"2147483648", "4294967297", "-1", "1a", " 1", ""}) {
        EXPECT_EQ(ParseDecimal(text), std::nullopt) << text;
    }
}

// Digits may be missing altogether, which reads as zero. Values too large become infinite, and
// exponents and plus signs are refused.
TEST(TextRoutines, ReadsFloatsOfThePermittedShape)
{
    const std::vector<std::pair<std::string, float>> cases = {
        {"0.5", 0.5F},
        {"-12", -12.0F},
        {"-.25", -0.25F},
        {"3.", 3.0F},
        {"", 0.0F},
        {"-", 0.0F},
        {"-.", 0.0F},
        {"-" + std::string(400, '9'), -INFINITY},
        {"0." + std::string(400, '0') + "1", 0.0F},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_TRUE(IsFloat(text)) << text;
        EXPECT_EQ(ParseFloat(text), value) << text;
    }
    for (const char* text : {"1.2.3", "1,5", "+1", "1e3", "1 ", "1-", "--1"}) {
        EXPECT_FALSE(IsFloat(text)) << text;
    }
}

// BracketContent takes the first word of the first pair, or the whole text when there is no pair.
// ReplaceBracket replaces the last pair and strips spaces around it, but not those in the
// replacement.
TEST(TextRoutines, FindsAndReplacesBracketedNames)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"x[Y]z", "Y"}, {"[ \tab cd]", "ab"}, {"[]", ""},      {"[  ]", ""},
        {"abc", "abc"}, {"][", "]["},         {"[a][b]", "a"},
    };
    for (const auto& [text, content] : cases) {
        EXPECT_EQ(BracketContent(text), content) << text;
    }
    EXPECT_EQ(ReplaceBracket("Flow [unit] / h", "m 3"), "Flowm 3/h");
    EXPECT_EQ(ReplaceBracket("[a] [b]", "X"), "[a]X");
}
