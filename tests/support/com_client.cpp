/*
 * Plays the client of a COM server, either through regsvr32, the registry and scripts, or by
 * loading the DLL and calling its exports directly. LoadedServer asks DllGetClassObject for a
 * class factory and lets that make the objects. The functions below it question such an object
 * about its members, interfaces and names. RequireOk turns an unexpected HRESULT into an
 * exception, so a helper's own steps need no further checks.
 */
#include "tests/support/com_client.h"

#include <array>
#include <stdexcept>

namespace support {
namespace {

// A null BSTR has length 0 and gives an empty string. The buffer has one byte per UTF-16 unit,
// which is enough while each character takes one byte in the ANSI code page.
std::string Narrow(BSTR text)
{
    std::string narrow(SysStringLen(text), '\0');
    const int length = static_cast<int>(narrow.size());
    WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

template <class Function>
Function* Export(HMODULE module, const char* name)
{
    // The step through void* keeps GCC from warning about a cast between unlike function types.
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// GetNames puts the member's own name first and the parameter names after it. A method reads like
// "3 Move(x y) help", a property setter like "4 put Speed() help".
std::string DescribeMember(ITypeInfo& info, const FUNCDESC& function)
{
    std::array<BSTR, 16> names{};
    UINT count = 0;
    RequireOk(info.GetNames(function.memid, names.data(), names.size(), &count));
    std::string text =
        std::to_string(function.memid) + (function.invkind == INVOKE_PROPERTYPUT ? " put " : " ");
    text += Narrow(com::Bstr(names[0]).get()) + "(";
    for (UINT i = 1; i < count; ++i) {
        // GetNames leaves the strings to the caller to free, so each one gets an owner, even when
        // its name is not added to the text.
        const com::Bstr name(names[i]);
        if (function.invkind == INVOKE_FUNC) {
            text += (i > 1 ? " " : "") + Narrow(name.get());
        }
    }
    BstrOut help;
    RequireOk(info.GetDocumentation(function.memid, nullptr, help.Put(), nullptr, nullptr));
    return text + ") " + help.Text();
}

} // namespace

void RequireOk(HRESULT result)
{
    // S_FALSE throws as well, though SUCCEEDED would accept it.
    if (result != S_OK) {
        std::array<char, 32> text{};
        // E_FAIL reads "HRESULT 0x80004005".
        std::snprintf(text.data(), text.size(), "HRESULT 0x%08lX", result);
        throw std::runtime_error(text.data());
    }
}

bool Register(const std::string& dll)
{
    // /s keeps regsvr32 from showing a message box, which would wait for a user. The quotes keep a
    // path with spaces in one piece.
    return RunProgram("regsvr32 /s \"" + DistFile(dll) + "\"").exitCode == 0;
}

bool Unregister(const std::string& dll)
{
    return RunProgram("regsvr32 /s /u \"" + DistFile(dll) + "\"").exitCode == 0;
}

std::vector<std::string> DumpClassesKey(const std::string& path)
{
    std::vector<std::string> dump;
    // Both the queue and the record of subkeys seen, relative to `path`; the empty one is the key
    // itself. Subkeys are appended during the loop, so parents come before their children, level
    // by level.
    std::vector<std::string> pending{""};
    for (std::size_t next = 0; next < pending.size(); ++next) {
        // A copy, because push_back below may move the elements of `pending`.
        const std::string subkey = pending[next];
        HKEY key = nullptr;
        // A missing key is skipped, so a path that does not exist gives an empty dump.
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (path + subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            continue;
        }
        std::array<char, MAX_PATH> name{};
        std::array<char, MAX_PATH> text{};
        DWORD values = 0;
        // RegEnumValueA replaces both sizes with the lengths it found, so they must be reset to
        // the full buffer before every call.
        for (DWORD nameSize = MAX_PATH, textSize = MAX_PATH;
             RegEnumValueA(key, values, name.data(), &nameSize, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(text.data()), &textSize) == ERROR_SUCCESS;
             ++values, nameSize = textSize = MAX_PATH) {
            dump.push_back(subkey + ":" + name.data() + "=" + text.data());
        }
        // `values` has ended as the number of values read. A key without any gets a line of its
        // own, or it would not show in the dump.
        if (values == 0) {
            dump.push_back(subkey);
        }
        for (DWORD i = 0; RegEnumKeyA(key, i, name.data(), name.size()) == ERROR_SUCCESS; ++i) {
            pending.push_back(subkey + "\\" + name.data());
        }
        RegCloseKey(key);
    }
    return dump;
}

std::vector<std::string> RunScript(const std::string& name, const std::string& argument)
{
    const std::string script = SourceFile("tests/end_to_end/" + name);
    // Without //nologo the banner of cscript would be part of the output.
    return Lines(RunProgram("cscript //nologo \"" + script + "\" \"" + argument + "\"").output);
}

LoadedServer::LoadedServer(const std::string& dll) : m_module(LoadLibraryA(DistFile(dll).c_str()))
{
    // Throwing here means the destructor does not run, so FreeLibrary never gets a null module.
    if (m_module == nullptr) {
        throw std::runtime_error("cannot load " + dll);
    }
}

HRESULT LoadedServer::GetFactory(const CLSID& clsid, com::Ptr<IClassFactory>& factory) const
{
    return Export<decltype(DllGetClassObject)>(m_module, "DllGetClassObject")(clsid, IID_IClassFactory,
                                                                              factory.PutVoid());
}

HRESULT LoadedServer::CreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** result) const
{
    com::Ptr<IClassFactory> factory;
    // A class without a factory throws, while the factory's own result goes back to the caller,
    // who can test for a refusal.
    RequireOk(GetFactory(clsid, factory));
    return factory->CreateInstance(outer, iid, result);
}

HRESULT LoadedServer::CanUnloadNow() const
{
    return Export<decltype(DllCanUnloadNow)>(m_module, "DllCanUnloadNow")();
}

BSTR* BstrOut::Put()
{
    // Frees the text of an earlier call, so one object can serve several calls without a leak.
    SysFreeString(std::exchange(m_text, nullptr));
    return &m_text;
}

std::string BstrOut::Text() const
{
    // Keeps a null BSTR apart from an empty one, which gives "".
    return m_text != nullptr ? Narrow(m_text) : "<null>";
}

std::vector<std::string> DescribeMembers(IDispatch& object)
{
    com::Ptr<ITypeInfo> dual;
    com::Ptr<ITypeInfo> table;
    HREFTYPE reference = 0;
    RequireOk(object.GetTypeInfo(0, 0, dual.Put()));
    // For a dual interface GetTypeInfo gives the dispatch view. Index -1 refers to its other view,
    // whose functions are in the order of the function table.
    RequireOk(dual->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference));
    RequireOk(dual->GetRefTypeInfo(reference, table.Put()));

    std::vector<std::string> members;
    // The number of members so far is also the index of the next function; the loop ends when
    // GetFuncDesc refuses an index past the last one.
    for (FUNCDESC* function = nullptr; table->GetFuncDesc(members.size(), &function) == S_OK;) {
        members.push_back(DescribeMember(*table.Get(), *function));
        table->ReleaseFuncDesc(function);
    }
    return members;
}

bool HasInterface(IUnknown& object, const wchar_t* iid)
{
    IID parsed{};
    // A malformed IID throws, so it cannot pass for an interface that the object lacks.
    RequireOk(IIDFromString(iid, &parsed));
    com::Ptr<IUnknown> found;
    return object.QueryInterface(parsed, found.PutVoid()) == S_OK;
}

DISPID IdOfName(IDispatch& object, std::wstring name)
{
    LPOLESTR text = name.data();
    DISPID id = 0;
    const HRESULT result = object.GetIDsOfNames(IID_NULL, &text, 1, 0, &id);
    // An unknown name is accepted only if the object has also set the ID to DISPID_UNKNOWN. The ID
    // starts as 0, so an object that leaves it unwritten makes this throw.
    RequireOk(result == DISP_E_UNKNOWNNAME && id == DISPID_UNKNOWN ? S_OK : result);
    return id;
}

} // namespace support
