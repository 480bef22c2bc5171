#include "platform/com/server.h"

#include "vekusbdrv/com/test.h"
#include "vekusbdrv/com/vekdrv.h"

#include <array>

namespace {

constexpr std::array<com::ClassEntry, 2> kClasses{{
    {CLSID_CVekDrv, com::Create<CVekDrv>, L"VekUsbDrv.CVekDrv.1", L"VekUsbDrv.CVekDrv", L"CVekDrv Object",
     L"apartment"},
    {CLSID_CTest, com::Create<CTest>, L"VekUsbDrv.Test.1", L"VekUsbDrv.Test", L"CTest Object", L"apartment"},
}};

} // namespace

constinit const com::Server com::thisServer{
    .typeLibrary = LIBID_VekUsbDrv, .classes = kClasses, .appName = L"VekUsbDrv"};

/// Nothing may happen under the loader's lock: threads and devices belong to the objects.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, void* /*reserved*/)
{
    return TRUE;
}
