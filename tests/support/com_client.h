#pragma once

#include "platform/com/owners.h"
#include "tests/support/basics.h"

#include <string>
#include <tuple>
#include <vector>

// What a host does with a server in build/dist.
namespace support {

/// Throws for anything but S_OK.
void RequireOk(HRESULT result);

/// Runs regsvr32 on the DLL and tells whether it succeeded.
bool Register(const std::string& dll);
bool Unregister(const std::string& dll);

/// Every key and value at and below a key of HKEY_CLASSES_ROOT: "subkey" or "subkey:name=text".
std::vector<std::string> DumpClassesKey(const std::string& path);

/// The output of a script in tests/end_to_end.
std::vector<std::string> RunScript(const std::string& name, const std::string& argument = "");

/// A single-threaded apartment.
class Apartment {
public:
    Apartment() { CoInitialize(nullptr); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    ~Apartment() { CoUninitialize(); }
};

/// Uses a DLL through its exports, whether registered or not.
class LoadedServer {
public:
    explicit LoadedServer(const std::string& dll);
    LoadedServer(const LoadedServer&) = delete;
    LoadedServer& operator=(const LoadedServer&) = delete;
    ~LoadedServer() { FreeLibrary(m_module); }

    HRESULT GetFactory(const CLSID& clsid, com::Ptr<IClassFactory>& factory) const;
    HRESULT CreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** result) const;
    HRESULT CanUnloadNow() const;

    /// Throws when the object cannot be made.
    template <class Interface>
    com::Ptr<Interface> Create(const CLSID& clsid) const
    {
        com::Ptr<Interface> object;
        RequireOk(CreateInstance(clsid, nullptr, __uuidof(Interface), object.PutVoid()));
        return object;
    }

private:
    HMODULE m_module;
};

/// A BSTR out-parameter that reads as ANSI text, or as "<null>".
class BstrOut {
public:
    BstrOut() = default;
    BstrOut(const BstrOut&) = delete;
    BstrOut& operator=(const BstrOut&) = delete;
    ~BstrOut() { SysFreeString(m_text); }

    BSTR* Put();
    std::string Text() const;

private:
    BSTR m_text = nullptr;
};

/// The interfaces declare their text inputs `char*`, though they only read them.
inline char* AsParameter(const char* text)
{
    return const_cast<char*>(text);
}

template <class Value>
Value AsParameter(Value value)
{
    return value;
}

/// Calls a member whose last parameter is its result, and gives that. Throws unless it returns S_OK.
template <class Interface, class... Parameters, class... Arguments>
auto ResultOf(const com::Ptr<Interface>& object, HRESULT (__stdcall Interface::*member)(Parameters...),
              Arguments... arguments)
{
    using Last = std::tuple_element_t<sizeof...(Parameters) - 1, std::tuple<Parameters...>>;
    // Not 0, so that a result that is never written shows.
    std::remove_pointer_t<Last> result = 77;
    RequireOk((object.Get()->*member)(AsParameter(arguments)..., &result));
    return result;
}

/// The members of a dual interface in the order of its function table, each as
/// "DISPID name(parameter names) help string".
std::vector<std::string> DescribeMembers(IDispatch& object);

/// Takes the IID as text: the generated headers would agree with the server even about a wrong one.
bool HasInterface(IUnknown& object, const wchar_t* iid);

/// DISPID_UNKNOWN for a name that the object refuses.
DISPID IdOfName(IDispatch& object, std::wstring name);

} // namespace support
