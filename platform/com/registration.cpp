#include "platform/com/server.h"

#include <array>
#include <string>

// All key paths here are below HKEY_CLASSES_ROOT.
namespace com {
namespace {

std::wstring ToText(const GUID& guid)
{
    std::array<wchar_t, sizeof "{00000000-0000-0000-0000-000000000000}"> text{};
    StringFromGUID2(guid, text.data(), text.size());
    return text.data();
}

void CreateKey(const std::wstring& path)
{
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    Check(HRESULT_FROM_WIN32(status));
    RegCloseKey(key);
}

/// Without a name, sets the key's default value.
void SetValue(const std::wstring& path, const std::wstring& text, const wchar_t* name = nullptr)
{
    CreateKey(path);
    const LSTATUS status = RegSetKeyValueW(HKEY_CLASSES_ROOT, path.c_str(), name, REG_SZ, text.c_str(),
                                           (text.size() + 1) * sizeof(wchar_t));
    Check(HRESULT_FROM_WIN32(status));
}

void RemoveKey(const std::wstring& path)
{
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    if (status != ERROR_FILE_NOT_FOUND) {
        Check(HRESULT_FROM_WIN32(status));
    }
}

std::wstring ClassKey(const ClassEntry& entry)
{
    return L"CLSID\\" + ToText(entry.clsid);
}

std::wstring AppIdKey(const Server& server)
{
    return L"AppID\\" + ToText(server.typeLibrary);
}

std::wstring AppFileKey(const Server& server)
{
    return std::wstring(L"AppID\\") + server.appName + L".DLL";
}

void RegisterClassEntry(const Server& server, const ClassEntry& entry)
{
    for (const std::wstring progId : {entry.progId, entry.versionIndependentProgId}) {
        SetValue(progId, entry.friendlyName);
        SetValue(progId + L"\\CLSID", ToText(entry.clsid));
    }
    SetValue(std::wstring(entry.versionIndependentProgId) + L"\\CurVer", entry.progId);

    const std::wstring key = ClassKey(entry);
    RemoveKey(key);
    SetValue(key, entry.friendlyName);
    SetValue(key + L"\\ProgID", entry.progId);
    SetValue(key + L"\\VersionIndependentProgID", entry.versionIndependentProgId);
    CreateKey(key + L"\\Programmable");
    SetValue(key + L"\\InprocServer32", ModulePath());
    SetValue(key + L"\\InprocServer32", entry.threadingModel, L"ThreadingModel");
    if (server.appName != nullptr) {
        SetValue(key, ToText(server.typeLibrary), L"AppID");
    }
    SetValue(key + L"\\TypeLib", ToText(server.typeLibrary));
}

TLIBATTR AttributesOf(ITypeLib& library)
{
    TLIBATTR* held = nullptr;
    Check(library.GetLibAttr(&held));
    const TLIBATTR attributes = *held;
    library.ReleaseTLibAttr(held);
    return attributes;
}

/// Marshalling between apartments, and hosts in other languages, look for the library under language 0.
std::wstring NeutralLanguageKey(const TLIBATTR& about)
{
    std::array<wchar_t, sizeof "ffff.ffff"> version{};
    wsprintfW(version.data(), L"%x.%x", about.wMajorVerNum, about.wMinorVerNum);
    return L"TypeLib\\" + ToText(about.guid) + L'\\' + version.data() + L"\\0";
}

void RegisterTypeLibrary()
{
    const Ptr<ITypeLib> library = LoadTypeLibrary();
    Check(RegisterTypeLib(library.Get(), ModulePath().data(), nullptr));
    SetValue(NeutralLanguageKey(AttributesOf(*library.Get())) + L"\\win32", ModulePath());
}

void UnregisterTypeLibrary()
{
    const TLIBATTR about = AttributesOf(*LoadTypeLibrary().Get());
    RemoveKey(NeutralLanguageKey(about));

    BSTR path = nullptr;
    if (SUCCEEDED(
            QueryPathOfRegTypeLib(about.guid, about.wMajorVerNum, about.wMinorVerNum, about.lcid, &path))) {
        SysFreeString(path);
        Check(
            UnRegisterTypeLib(about.guid, about.wMajorVerNum, about.wMinorVerNum, about.lcid, about.syskind));
    }
}

void RegisterServer(const Server& server)
{
    if (server.appName != nullptr) {
        SetValue(AppIdKey(server), server.appName);
        SetValue(AppFileKey(server), ToText(server.typeLibrary), L"AppID");
    }
    for (const ClassEntry& entry : server.classes) {
        RegisterClassEntry(server, entry);
    }
    RegisterTypeLibrary();
}

/// What is not registered needs no removal and is no failure.
void UnregisterServer(const Server& server)
{
    for (const ClassEntry& entry : server.classes) {
        RemoveKey(entry.progId);
        RemoveKey(entry.versionIndependentProgId);
        RemoveKey(ClassKey(entry));
    }
    UnregisterTypeLibrary();
    if (server.appName != nullptr) {
        RemoveKey(AppIdKey(server));
        RemoveKey(AppFileKey(server));
    }
}

} // namespace
} // namespace com

STDAPI DllRegisterServer()
{
    return com::Boundary([] { com::RegisterServer(com::thisServer); });
}

STDAPI DllUnregisterServer()
{
    return com::Boundary([] { com::UnregisterServer(com::thisServer); });
}
