// MinGW's static runtime can abort the host of a DLL in two ways. The linker's --wrap options in
// CMakeLists.txt lead the two imports at fault through here. This file and those options can go once
// tests/end_to_end/runtime_test.cpp passes without them.
#include <windows.h>

#include <string_view>

extern "C" decltype(&GetModuleHandleA) realGetModuleHandle asm("___real__imp__GetModuleHandleA@4");
extern "C" decltype(&TlsAlloc) realTlsAlloc asm("___real__imp__TlsAlloc@0");

/// __gnu_cxx::__freeres, which no header declares: frees the emergency pool for exceptions.
extern "C" void FreeExceptionPool() asm("__ZN9__gnu_cxx9__freeresEv");

namespace {

/// If the start-up code finds the shared unwinder in the process, it registers our unwind tables there.
/// But `throw` uses the unwinder linked into us, and aborts when that one has none.
HMODULE WINAPI HideSharedUnwinder(const char* name)
{
    const bool isUnwinder = name != nullptr && std::string_view(name) == "libgcc_s_dw2-1.dll";
    return isUnwinder ? nullptr : realGetModuleHandle(name);
}

DWORD runtimeSlot = TLS_OUT_OF_INDEXES;

/// winpthreads takes one thread-local slot for each load, never frees it, and aborts when none is left.
DWORD WINAPI NoteSlot()
{
    runtimeSlot = realTlsAlloc();
    return runtimeSlot;
}

struct RuntimeCleanup {
    ~RuntimeCleanup()
    {
        FreeExceptionPool();
        if (runtimeSlot != TLS_OUT_OF_INDEXES) {
            TlsFree(runtimeSlot);
        }
    }
};

/// The first static object to be made, and so the last to go: the others may still need the slot.
[[gnu::init_priority(101)]] const RuntimeCleanup cleanup;

} // namespace

constinit auto wrappedGetModuleHandle asm("___wrap__imp__GetModuleHandleA@4") = &HideSharedUnwinder;
constinit auto wrappedTlsAlloc asm("___wrap__imp__TlsAlloc@0") = &NoteSlot;
