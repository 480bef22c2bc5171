/*
 * Checks how single items turn bytes of the memory image into values and back, without a
 * configuration file. Decoding starts from an image of filler bytes with a few known ones placed
 * in it; coding is compared over the whole image. Items that do not fit, and selections with an
 * unusable mask or number, must show a message box, which the fixture's spy collects until a test
 * takes it.
 */
#include "novram_manager/items/bit_item.h"
#include "novram_manager/items/value_items.h"
#include "tests/support/basics.h"
#include "tests/support/message_box_spy.h"

#include <gmock/gmock.h>

using namespace novram;
using namespace support;
using testing::ElementsAre;

namespace {

// In bits 1110 1110, so a field that is written can show both set and cleared bits.
constexpr std::uint8_t kFiller = 0xEE;

MemoryImage ImageWith(int pos, const std::string& hex)
{
    MemoryImage image;
    image.fill(kFiller);
    std::ranges::copy(FromHex(hex), image.begin() + pos);
    return image;
}

void Place(Item& item, int pos, int len)
{
    item.SetPosition(pos);
    item.SetLen(len);
}

/// Compares the whole image, so that a write outside the item's bytes shows too.
void ExpectCodesTo(Item& item, const std::string& hex)
{
    MemoryImage image = ImageWith(0, "");
    item.Code(image);
    EXPECT_EQ(Hex(image), Hex(ImageWith(item.GetPosition(), hex)));
}

class Items : public testing::Test {
protected:
    MessageBoxSpy boxes;
};

} // namespace

TEST_F(Items, FloatsAreBigEndianAndCodeBackBitForBit)
{
    FloatItem item("f");
    item.SetPosition(228);
    item.Decode(ImageWith(228, "41 20 00 00"));
    EXPECT_EQ(item.GetValue(), 10.0F);

    // Arithmetic or a conversion would set the quiet bit and return FF C0 00 01, so the bits must
    // pass through unchanged.
    item.Decode(ImageWith(228, "FF 80 00 01")); // A signalling NaN.
    ExpectCodesTo(item, "FF 80 00 01");

    // A shorter length keeps the low-order bytes, and they start at the item's position.
    item.SetLen(2);
    item.SetValue(3.14159274F); // 40 49 0F DB
    ExpectCodesTo(item, "0F DB");
}

// Only the larger of mul and div is used: 505 with 2 and 10 becomes 505 / 10 = 50 and is coded as
// 500, so the remainder is lost. Equal factors cancel out. Values are signed, hence -1 / 10 = 0,
// and products keep 32 bits: 0x40000001 * 4 leaves 4.
TEST_F(Items, IntegersAreScaledByTheLargerFactor)
{
    struct Case {
        int mul, div;
        std::string stored;
        int value;
        std::string codedAgain;
    };
    const std::vector<Case> cases = {
        {1, 10, "01 F4", 50, "01 F4"},
        {2, 10, "01 F9", 50, "01 F4"},
        {10, 2, "05", 50, "05"},
        {3, 3, "01 02 03", 0x010203, "01 02 03"},
        {1, 1, "FF FF FF FF", -1, "FF FF FF FF"},
        {1, 10, "FF FF FF FF", 0, "00 00 00 00"},
        {4, 1, "40 00 00 01", 4, "00 00 00 01"},
        {0, 1, "07", 7, "07"},
    };
    for (const Case& c : cases) {
        IntItem item("i");
        Place(item, 5, static_cast<int>(FromHex(c.stored).size()));
        item.SetMul(c.mul);
        item.SetDiv(c.div);
        item.Decode(ImageWith(5, c.stored));
        ExpectCodesTo(item, c.codedAgain);
        EXPECT_EQ(item.GetValue(), c.value) << c.stored;
    }

    // Without SetLen an integer has one byte, so 300, or 0x12C, is cut to 2C.
    IntItem item("i");
    item.SetPosition(0);
    item.SetValue(300);
    ExpectCodesTo(item, "2C");
}

// Text beyond the length is cut. A control character still takes up its place when coding but
// leaves the byte there as it was, hence EE for the tab; when decoding it is dropped, and trailing
// spaces stay.
TEST_F(Items, StringsAreFilledWithSpacesAndPassNoControlCharacters)
{
    StringItem item("s");
    Place(item, 10, 4);
    for (const auto& [text, hex] :
         {std::pair{"AB", "41 42 20 20"}, {"ABCDE", "41 42 43 44"}, {"A\t\xB3", "41 EE B3 20"}}) {
        item.SetValue(text);
        ExpectCodesTo(item, hex);
    }
    item.Decode(ImageWith(10, "41 00 B3 20"));
    EXPECT_EQ(item.GetValue(), "A\xB3 ");
}

// Digits fill from the left, with zeros for missing ones and for a character that is no digit;
// those beyond the length are dropped. Decoding reduces a nibble above 9 by ten, so A reads as 0
// and F as 5.
TEST_F(Items, BcdHoldsTwoDigitsAByte)
{
    BcdItem item("b");
    Place(item, 0, 2);
    for (const auto& [digits, hex] : {std::pair{"123", "12 30"}, {"1A98765", "10 98"}}) {
        item.SetValue(digits);
        ExpectCodesTo(item, hex);
    }
    item.Decode(ImageWith(0, "09 AF"));
    EXPECT_EQ(item.GetValue(), "0905");
}

TEST_F(Items, AnItemThatDoesNotFitShowsABoxAndWritesNothing)
{
    FloatItem real("f");
    IntItem whole("i");
    StringItem text("s");
    BcdItem digits("b");
    real.SetValue(1.0F);
    whole.SetValue(1);
    text.SetValue("kept");
    digits.SetValue("42");

    const std::vector<std::tuple<Item*, int, int, std::string>> cases = {
        {&real, 229, 4, "float"},  {&real, 0, 5, "float"},    {&whole, 231, 2, "integer"},
        {&whole, 0, 5, "integer"}, {&text, 1, 232, "string"}, {&digits, 230, 3, "BCD string"},
    };
    // One box comes from coding and one from decoding. Four cases end one byte past the image; the
    // two with length 5 lie inside it but are too long for their type.
    for (const auto& [item, pos, len, type] : cases) {
        Place(*item, pos, len);
        ExpectCodesTo(*item, "");
        item->Decode(ImageWith(0, ""));
        const std::string box = "stop|error|map of " + type + " is out of range";
        EXPECT_THAT(boxes.Take(), ElementsAre(box, box));
    }
    // A failed decoding resets numbers to zero but leaves strings as they were.
    EXPECT_EQ(real.GetValue(), 0.0F);
    EXPECT_EQ(whole.GetValue(), 0);
    EXPECT_EQ(text.GetValue(), "kept");
    EXPECT_EQ(digits.GetValue(), "42");
}

// The field is shifted down to its lowest mask bit: A5 & 30 is 20, which gives 2. With ignore 08,
// 0C gives 4, but 1C, with a bit set above the mask, is expected to keep the 8 and give 12.
TEST_F(Items, ASelectionDecodesItsFieldAfterDroppingIgnoredBits)
{
    const std::vector<std::tuple<int, int, std::string, int>> cases = {
        {0x30, 0, "A5", 2},     {0x04, 0, "FB", 0},      {0x0F, 0x08, "0C", 4},
        {0x0F, 0x08, "1C", 12}, {0xFF, 0x80, "FF", 127},
    };
    for (const auto& [mask, ignore, byte, number] : cases) {
        BitItem item("b");
        item.SetPosition(231);
        item.SetMask(mask);
        item.SetIgnore(ignore);
        // A selection needs an entry to have a number at all; the entry's own number need not
        // match the byte.
        item.AddEntry(99, "any", "");
        item.Decode(ImageWith(231, byte));
        EXPECT_EQ(item.GetSelectedItemNr(), number) << byte;
    }
}

TEST_F(Items, ASelectionNeverChangesBitsOutsideItsMask)
{
    BitItem item("GEN_trigger");
    item.SetPosition(7);
    item.SetMask(0x30);
    item.SetSelectedNumber(1);
    ExpectCodesTo(item, "EE"); // Without entries the number counts as -1.

    item.AddEntry(3, "first", "");
    ExpectCodesTo(item, "DE");
    item.SetSelectedNumber(-1);
    ExpectCodesTo(item, "FE"); // The first entry gets selected.

    item.SetSelectedNumber(4);
    ExpectCodesTo(item, "EE");
    EXPECT_THAT(boxes.Take(), ElementsAre("stop|error|itemnumber bigger than mask"));

    // 3 shifted to bit 3 is 0x18, of which the mask lets only 0x08 through: EE without the mask
    // bits is C6, and C6 | 08 is CE.
    item.SetMask(0x28); // 3 needs bit 4, which is in the gap.
    item.SetSelectedNumber(3);
    ExpectCodesTo(item, "CE");

    item.SetMask(0);
    ExpectCodesTo(item, "EE");
    item.Decode(ImageWith(0, ""));
    EXPECT_THAT(
        boxes.Take(),
        ElementsAre("stop|Error|Sectionname: GEN_trigger mask is zero\n Assign a value greater than zero"));
    EXPECT_EQ(item.GetSelectedItemNr(), 0);
}

// With 0, 1 and 3 taken, the automatic entries get 2 and then 4, and the latest one answers for
// missing numbers such as 7. Once 0 to 255 are full, a further one gets no number and is found
// only under AutoNumber.
TEST_F(Items, AutomaticEntriesTakeTheSmallestFreeNumberAndStandForMissingOnes)
{
    BitItem item("b");
    std::string text = "untouched";
    std::string factor;
    for (const int number : {0, 1, 3}) {
        item.AddEntry(number, "fixed", "1");
    }
    item.GetEntry(7, text, factor);
    EXPECT_EQ(text, "untouched");

    item.AddEntry(AutoNumber, "two", "");
    EXPECT_EQ(item.GetEditNumber(), 2);
    item.AddEntry(AutoNumber, "four", "");
    item.GetEntry(7, text, factor);
    EXPECT_EQ(text + "," + factor, "four,NO_FACTOR");

    for (int number = 5; number <= 255; ++number) {
        item.AddEntry(number, "fixed", "1");
    }
    item.AddEntry(AutoNumber, "no room", "");
    EXPECT_EQ(item.GetEditNumber(), 4);
    item.GetEntry(AutoNumber, text, factor);
    EXPECT_EQ(text, "no room");
}
