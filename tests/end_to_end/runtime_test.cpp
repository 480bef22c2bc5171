// The compiler's runtime inside either DLL must not abort a host: see platform/com/mingw_runtime.cpp.
#include "tests/support/com_client.h"
#include "tests/support/log_spies.h"

#include <gmock/gmock.h>

#include <TreskoNovramManager.h>
#include <VekUsbDrv.h>

using namespace support;

namespace {

/// Loads each DLL, asks for an unknown name, which it refuses by an exception, and unloads it.
void ThrowInsideBothDlls()
{
    for (const auto& [dll, clsid] : {std::pair{"VekUsbDrv.dll", CLSID_CVekDrv},
                                     std::pair{"TreskoNovramManager.dll", CLSID_NovramManager}}) {
        {
            const LoadedServer server(dll);
            EXPECT_EQ(IdOfName(*server.Create<IDispatch>(clsid).Get(), L"Unknown"), DISPID_UNKNOWN) << dll;
        }
        EXPECT_EQ(GetModuleHandleA(dll), nullptr) << dll;
    }
}

std::size_t CountFreeSlots()
{
    std::vector<DWORD> slots;
    for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) {
        slots.push_back(slot);
    }
    std::ranges::for_each(slots, TlsFree);
    return slots.size();
}

class Runtime : public testing::Test {
protected:
    Runtime() { DeleteLogSettings(); }
    ~Runtime() override { DeleteLogSettings(); }

    Apartment apartment;
};

} // namespace

TEST_F(Runtime, ReloadingLosesNoThreadLocalSlot)
{
    // Windows' own DLLs may take slots at their first use.
    ThrowInsideBothDlls();
    const std::size_t before = CountFreeSlots();
    for (int round = 0; round < 3; ++round) {
        ThrowInsideBothDlls();
    }
    EXPECT_EQ(CountFreeSlots(), before);
}

TEST_F(Runtime, ExceptionsAreCaughtInAHostWithTheSharedUnwinder)
{
    const HMODULE unwinder = LoadLibraryA("libgcc_s_dw2-1.dll");
    ASSERT_NE(unwinder, nullptr);
    ThrowInsideBothDlls();
    FreeLibrary(unwinder);
}
