// The Win32 backend against the simulated device inside Wine.
#include "simulator/wine_device/remote_device.h"
#include "tests/support/simulation.h"
#include "vekusbdrv/usb/usbdevice.h"

#include <gtest/gtest.h>

#include <future>

using namespace support;

TEST(UsbOverWin32, FindsTheDeviceExchangesFramesAndEndsTimedOutTransfers)
{
    sim::RemoteDevice simulated;
    // Another interface GUID must find nothing, which shows that the search really goes by the
    // GUID.
    EXPECT_EQ(usb::Device(GUID{1, 2, 3, {}}).CountDevices(), 0);
    usb::Device device(DriverInterfaceGuid);
    EXPECT_EQ(device.CountDevices(), 1);
    ASSERT_TRUE(device.Open(0));
    EXPECT_EQ(device.Ids().vendor, 0x12F0);
    ASSERT_EQ(device.Endpoints().size(), 4U);
    usb::Endpoint& out = *device.Endpoints()[1];
    usb::Endpoint& in = *device.Endpoints()[2];

    Bytes request = FromHex("FA 05 00 02 01 08 FB");
    request.resize(64);
    Bytes reply(64);
    EXPECT_EQ(out.Write(request), 64U);
    // Shrinks the reply to the bytes received; a failed read leaves it empty, so the comparison
    // fails instead of throwing. The later reads have only these 14 bytes of room.
    reply.resize(in.Read(reply).value_or(0));
    EXPECT_EQ(Hex(reply), "FA 0C 00 12 01 01 00 07 00 00 00 00 27 FB");

    in.SetTimeout(20);
    EXPECT_EQ(in.Read(reply), std::nullopt);
    EXPECT_EQ(simulated.Inspect().pendingTransfers, 0);

    simulated.Configure({.deliversOnAbortOnly = true});
    simulated.Inject(PacketOf({1, 2, 3}));
    EXPECT_EQ(in.Read(reply), 3U);

    // A read that outlasts the abort is cancelled. If it is not, the unplugging below ends it.
    simulated.Configure({.refusesAbort = true});
    // The future's destructor waits for the read, so one that never ended would hang the test
    // instead of failing it. The wait turns that into a failure after ten seconds.
    const auto read = std::async(std::launch::async, [&] { return in.Read(reply); });
    EXPECT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    simulated.Configure({.plugged = false});
    EXPECT_EQ(out.Write(request), std::nullopt);
    // No fixture checks this here, so the test has to do it itself.
    EXPECT_EQ(simulated.Inspect().violations, 0);
}
