/*
 * Gives the end-to-end tests the released driver DLL, connected to a simulated device, and a way
 * to act in the middle of a blocking call. The fixture resets the log settings around each test
 * and, when it ends, checks that the device saw no violation and that the DLL could be unloaded.
 * WhenPumped relies on a hidden window whose messages are handled when the code under test pumps
 * the thread's queue.
 */
#pragma once

#include "simulator/wine_device/remote_device.h"
#include "tests/support/com_client.h"
#include "tests/support/log_spies.h"
#include "tests/support/simulation.h"

#include <gmock/gmock.h>

#include <VekUsbDrv.h>

namespace support {

inline constexpr const char* kDriverDll = "VekUsbDrv.dll";

/// The released DLL, loaded for one test, against the simulated device inside Wine.
class DriverDllTest : public testing::Test {
protected:
    DriverDllTest() { DeleteLogSettings(); }
    ~DriverDllTest() override
    {
        // Members of derived fixtures are already destroyed here, so an object that still keeps
        // the DLL loaded is a leak.
        EXPECT_EQ(simulated.Inspect().violations, 0);
        EXPECT_EQ(server.CanUnloadNow(), S_OK);
        DeleteLogSettings();
    }

    // Empties the journal, so a second call gives only what was sent since the first.
    std::vector<std::string> Sent() { return ConverterFrames(simulated.TakeJournal()); }

    Apartment apartment;
    sim::RemoteDevice simulated;
    LoadedServer server{kDriverDll};
};

/// Runs an action whenever this thread's messages are pumped: at the next time only, or from a timer.
class WhenPumped {
public:
    explicit WhenPumped(std::function<void()> action, UINT periodMs = 0) : m_action(std::move(action))
    {
        // Must precede the new window procedure, which finds the object through this value.
        SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure));
        periodMs > 0 ? SetTimer(m_window, 1, periodMs, nullptr) : PostMessageA(m_window, WM_APP, 0, 0);
    }
    WhenPumped(const WhenPumped&) = delete;
    WhenPumped& operator=(const WhenPumped&) = delete;
    ~WhenPumped()
    {
        // Destroying the window also ends its timer, so the action cannot run on a dead object.
        DestroyWindow(m_window);
        EXPECT_TRUE(m_ran) << "no messages were pumped";
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_APP && message != WM_TIMER) {
            return DefWindowProcA(window, message, wParam, lParam);
        }
        auto* self = reinterpret_cast<WhenPumped*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        self->m_ran = true;
        self->m_action();
        return 0;
    }

    std::function<void()> m_action;
    bool m_ran = false;
    HWND m_window = CreateWindowA("Static", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
};

} // namespace support
