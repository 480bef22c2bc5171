#include "tests/vekusbdrv/frame_builders.h"

#include <gtest/gtest.h>

using namespace support;

TEST(ByteBuffer, WritesAreAllOrNothingAndReadsBounded)
{
    CByteBuffer buffer;
    EXPECT_FALSE(buffer.Append(Bytes{}));
    EXPECT_FALSE(buffer.Alloc(-1));
    ASSERT_TRUE(buffer.Alloc(4));
    EXPECT_FALSE(buffer.SetAt(0, 1));

    EXPECT_TRUE(buffer.Append(Bytes{0x0A, 0xFF}));
    EXPECT_FALSE(buffer.Prepend(Bytes(3)));
    EXPECT_TRUE(buffer.Prepend(Bytes{1, 2}));
    EXPECT_FALSE(buffer.Append(Bytes(1)));
    EXPECT_FALSE(buffer.Set(Bytes(5)));
    EXPECT_EQ(buffer.ToHex(), "01 02 0A FF ");

    EXPECT_EQ(buffer.Sum(-3, 3), 268);
    EXPECT_EQ(buffer.Sum(0, 4), 0);
    EXPECT_EQ(buffer.GetAt(4), 0);
    EXPECT_EQ(buffer.GetPtr(-1), nullptr);
}

TEST(VekFrame, BuildsLengthAndChecksum)
{
    CVekFrame frame;
    frame.Alloc(6);
    EXPECT_EQ(frame.Build(0x83, 0x59, 0x64), STS_OK);
    EXPECT_EQ(Hex(frame.GetBytes()), "83 06 59 64 01 46");

    frame.Alloc(9);
    EXPECT_EQ(frame.Build(0x00, 0x04, Bytes{0xFF, 0xFE}), STS_OK);
    EXPECT_EQ(Hex(frame.GetBytes()), "00 07 04 FF FE 02 08");

    frame.Alloc(5);
    EXPECT_EQ(frame.Build(0x83, 0x59, 0x64), STS_ERROR);
}

TEST(VekFrame, ValidatesCommandFramesOnly)
{
    const std::vector<std::tuple<std::string, VekFrameKind, UsbFrameStatus>> cases = {
        {"07 06 43 43 00 93", FRAME_COMMAND, STS_OK},
        {"07 07 43 43 00 93", FRAME_COMMAND, STS_ERR_LENGTH},
        {"07 06 43 43 00 94", FRAME_COMMAND, STS_ERR_CS},
        {"07 06 43 43 01 93", FRAME_COMMAND, STS_ERR_CS},
        {"", FRAME_COMMAND, STS_EMPTY},
        {"08", FRAME_KIND_2, STS_OK},
        {"DB 00", FRAME_MODULE_INFO, STS_OK},
        {"2D", FRAME_DATA, STS_OK},
        {"38 01", FRAME_NONE, STS_OK},
    };
    for (const auto& [hex, kind, status] : cases) {
        EXPECT_EQ(VekFrameOf(hex).GetKind(), kind) << hex;
        EXPECT_EQ(VekFrameOf(hex).Validate(), status) << hex;
    }
}

TEST(VekFrame, DecodesMeasurements)
{
    const auto valuesOf = [](const std::string& hex) {
        const CVekFrame frame = VekFrameOf(hex);
        return std::tuple<float, float, int>(frame.GetFlowAdc(), frame.GetFlowTau(), frame.GetFlowStat());
    };
    EXPECT_EQ(valuesOf("2D 41 A0 00 C2 C8 00 05"), std::tuple(20.0F, -100.0F, 5));
    EXPECT_EQ(valuesOf("2D 47 00 01 40"), std::tuple(32769.0F, 2.0F, 0));
    EXPECT_EQ(valuesOf("05 41 A0 00 C2 C8 00 05"), std::tuple(0.0F, 0.0F, 0));
}

TEST(UsbFrame, BuildsZeroFilledPackets)
{
    CUsbFrame frame;
    EXPECT_EQ(frame.BuildWithPayload(4, 1, FromHex("83 06 59 64 01 46")), STS_OK);
    EXPECT_EQ(Hex(frame.GetBytes()), "FA 0B 00 04 01 83 06 59 64 01 46 9D FB");
    EXPECT_EQ(frame.BuildWithPayload(4, 1, Bytes(58, 1)), STS_ERROR);
    EXPECT_EQ(frame.BuildWithPayload(4, 1, Bytes(57, 1)), STS_OK);

    Bytes packet = FromHex("FA 05 00 01 02 08 FB");
    packet.resize(64);
    frame.Build(1, 2);
    EXPECT_EQ(Hex(frame.GetPacket()), Hex(packet));
}

TEST(UsbFrame, CopiesOnlyBetweenStorageOfOneSize)
{
    const CUsbFrame source = UsbFrameOf("FA 05 00 01 02 08 FB");
    CUsbFrame copy;
    EXPECT_EQ(copy.CopyFrom(source), STS_OK);
    copy.Alloc(32);
    EXPECT_EQ(copy.CopyFrom(source), STS_ERROR);
}

TEST(UsbFrame, ParsesAndUnwraps)
{
    const std::vector<std::tuple<std::string, UsbFrameStatus, std::string, double>> cases = {
        {"FA 0B 00 24 01 AA BB 10 00 00 00 A5 FB", STS_OK, "AA BB", 1024.0},
        {"FA 0A 00 12 01 AA FF FF FF FF C3 FB", STS_OK, "", 274877906880.0},
        {"FA 09 00 54 01 00 01 00 00 5F FB", STS_OK, "", 16384.0},
        {"FA 02 02 FB", STS_OK, "", 0.0},
        {"FA 05 00 01 02 08 FC", STS_ERR_LIMITERS, "", -1.0},
        {"FA 06 00 01 02 08 FB", STS_ERR_LENGTH, "", -1.0},
        {"FA 05 00 01 02 09 FB", STS_ERR_CS, "", -1.0},
        {"", STS_EMPTY, "", -1.0},
    };
    for (const auto& [hex, status, carried, expectedTime] : cases) {
        CUsbFrame frame = UsbFrameOf(hex);
        CVekFrame inner = VekFrameOf("99");
        double time = -1.0;
        EXPECT_EQ(frame.GetVekFrame(inner, &time), status == STS_OK) << hex;
        EXPECT_EQ(std::tuple(frame.GetStatus(), Hex(inner.GetBytes()), time),
                  std::tuple(status, carried, expectedTime));
    }
}
