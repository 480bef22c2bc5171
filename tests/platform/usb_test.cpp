/*
 * Runs the USB device class against a simulated device in the same process. Tests set how the
 * simulation behaves, open the device, and then check results together with the handles and
 * transfers left behind. Endpoints are picked by their place in the list, so the order of
 * addresses matters.
 */
#include "platform/usb/device.h"
#include "simulator/in_process/attached_device.h"
#include "tests/support/simulation.h"

#include <gmock/gmock.h>

using namespace support;
using sim::DescriptorDamage;

namespace {

class UsbDevice : public testing::Test {
protected:
    // Runs before the members are destroyed, so the simulation is still there to be asked.
    ~UsbDevice() override { EXPECT_EQ(simulated.Inspect().violations, 0); }

    std::string Addresses() const
    {
        Bytes addresses;
        std::ranges::transform(device.Endpoints(), std::back_inserter(addresses), &usb::Endpoint::Address);
        return Hex(addresses);
    }

    // Declared before device, so that it outlives it.
    sim::AttachedDevice simulated;
    usb::Device device{GUID{}};
    std::array<std::uint8_t, 64> buffer{};
};

} // namespace

TEST_F(UsbDevice, OpensWithTheConfirmedRequestsAlone)
{
    simulated.Configure({.vendorId = 0x1234, .productId = 0xABCD, .confirmedRequestsOnly = true});
    EXPECT_FALSE(device.Open(1));
    ASSERT_TRUE(device.Open(0));
    EXPECT_EQ(device.Ids().vendor, 0x1234);
    EXPECT_EQ(device.Ids().product, 0xABCD);
    EXPECT_EQ(device.FriendlyName(), "Simulated adapter");
    EXPECT_EQ(device.AltSetting(), 0xFF);
    EXPECT_EQ(Addresses(), "00 02 86 88");
    // Each call runs only if the one before returned false, so a pass means that all four were
    // refused.
    EXPECT_FALSE(device.ResetPort() || device.CyclePort() || device.Resume() || device.SetAltSetting(1));
}

TEST_F(UsbDevice, ADamagedDescriptorMakesTheOpenFail)
{
    for (const auto damage :
         {DescriptorDamage::ShortDevice, DescriptorDamage::WrongTotal, DescriptorDamage::ZeroLength,
          DescriptorDamage::Overhang, DescriptorDamage::ShortEndpoint}) {
        simulated.Configure({.descriptorDamage = damage});
        EXPECT_FALSE(device.Open(0)) << static_cast<int>(damage);
        EXPECT_EQ(simulated.openHandles, 0);
        EXPECT_EQ(Addresses(), "");
    }
}

TEST_F(UsbDevice, ATimedOutReadHasEndedAndALastMomentPacketIsDelivered)
{
    ASSERT_TRUE(device.Open(0));
    usb::Endpoint& in = *device.Endpoints()[2];
    in.SetTimeout(10);
    simulated.outOfMemory = true; // Ending a transfer must need nothing that can fail to be had.
    EXPECT_EQ(in.Read(buffer), std::nullopt);
    EXPECT_EQ(simulated.Inspect().pendingTransfers, 0);

    // The packet now arrives only when the timeout aborts the read, which must return its three
    // bytes instead of reporting a timeout.
    simulated.Configure({.deliversOnAbortOnly = true});
    simulated.Inject(PacketOf({1, 2, 3}));
    EXPECT_EQ(in.Read(buffer), 3U);
    EXPECT_EQ(Hex(std::span(buffer).first(4)), "01 02 03 00");
}

// The reference to 86 is kept throughout. Setting 1 lacks that endpoint, so reading fails; the
// reset brings back the first setting, and the same reference then delivers the packet injected at
// the start.
TEST_F(UsbDevice, EndpointsOutliveAChangeOfSettingAndAPortReset)
{
    ASSERT_TRUE(device.Open(0));
    usb::Endpoint& in = *device.Endpoints()[2];
    simulated.Inject(PacketOf({7}));

    EXPECT_FALSE(device.SetAltSetting(2));
    EXPECT_TRUE(device.SetAltSetting(1));
    EXPECT_EQ(Addresses(), "00 81");
    EXPECT_EQ(in.Read(buffer), std::nullopt);

    EXPECT_TRUE(device.ResetPort());
    EXPECT_EQ(Addresses(), "00 02 86 88");
    EXPECT_EQ(in.Read(buffer), 1U);
}
