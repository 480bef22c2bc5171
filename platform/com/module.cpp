#include "platform/com/module.h"

#include "platform/com/boundary.h"

#include <atomic>

namespace com {
namespace {

std::atomic<long> lockCount = 0;

void CheckWin32(bool succeeded)
{
    if (!succeeded) {
        throw Error(HRESULT_FROM_WIN32(GetLastError()));
    }
}

} // namespace

void LockModule()
{
    ++lockCount;
}

void UnlockModule()
{
    --lockCount;
}

bool IsModuleLocked()
{
    return lockCount > 0;
}

std::wstring ModulePath()
{
    HMODULE module = nullptr;
    CheckWin32(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  reinterpret_cast<const wchar_t*>(&lockCount), &module));

    constexpr DWORD kLongestPath = 32767;
    std::wstring path(kLongestPath, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), kLongestPath));
    CheckWin32(!path.empty());
    return path;
}

Ptr<ITypeLib> LoadTypeLibrary()
{
    Ptr<ITypeLib> library;
    Check(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, library.Put()));
    return library;
}

Ptr<ITypeInfo> LoadTypeInfo(const GUID& type)
{
    Ptr<ITypeInfo> info;
    Check(LoadTypeLibrary()->GetTypeInfoOfGuid(type, info.Put()));
    return info;
}

} // namespace com
