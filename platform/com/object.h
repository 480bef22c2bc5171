#pragma once

#include "platform/com/boundary.h"
#include "platform/com/dispatcher.h"
#include "platform/com/module.h"

#include <ocidl.h>

#include <optional>

namespace com {

/// Identity and lifetime of an apartment-threaded object with one dual interface. Classes derive
/// from DualObject.
class ObjectRoot {
public:
    ObjectRoot(const ObjectRoot&) = delete;
    ObjectRoot& operator=(const ObjectRoot&) = delete;
    virtual ~ObjectRoot() = default;

    /// Hands a new object over to its reference count and queries it; a failed query destroys it.
    /// With an outer object, all interfaces but IUnknown then delegate to that one.
    static HRESULT Activate(std::unique_ptr<ObjectRoot> object, IUnknown* outer, REFIID iid, void** result);

protected:
    ObjectRoot(const CLSID& clsid, const IID& iid, NameLookup lookup, std::optional<Dispatcher>& dispatcher);

    /// Runs the body of a member. Members may pump messages or show a message box, and the client
    /// may drop its last reference meanwhile: the object then goes when the body has ended.
    template <class Body>
    HRESULT Call(Body&& body) noexcept
    {
        const auto self = Ptr<IUnknown>::Share(&m_identity);
        return Boundary(body);
    }

    /// As Call, for a member that hands back what its body returns. Without a place for that, the
    /// body does not run.
    template <class Value, class Body>
    HRESULT Return(Value* result, Body&& body) noexcept
    {
        return result == nullptr ? E_POINTER : Call([&] { *result = body(); });
    }

    IUnknown& Controller() const { return *m_controller; }
    HRESULT QueryTypeInfo(UINT index, ITypeInfo** info);
    HRESULT LookUpNames(REFIID reserved, LPOLESTR* names, UINT count, DISPID* ids);
    HRESULT InvokeMember(DISPID id, REFIID reserved, WORD flags, DISPPARAMS* arguments, VARIANT* result,
                         EXCEPINFO* exception, UINT* badArgument);

private:
    /// The IUnknown that never delegates.
    class Identity final : public IUnknown {
    public:
        explicit Identity(ObjectRoot& object) : m_object(object) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;

    private:
        ObjectRoot& m_object;
        ULONG m_references = 0;
    };

    class ClassInfo final : public IProvideClassInfo {
    public:
        explicit ClassInfo(ObjectRoot& object) : m_object(object) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetClassInfo(ITypeInfo** info) override;

    private:
        ObjectRoot& m_object;
    };

    virtual IDispatch& DualInterface() = 0;
    const Dispatcher& GetDispatcher(REFIID reserved);

    ModuleLock m_moduleLock;
    CLSID m_clsid;
    IID m_iid;
    NameLookup m_lookup;
    std::optional<Dispatcher>& m_dispatcher;
    Identity m_identity{*this};
    ClassInfo m_classInfo{*this};
    IUnknown* m_controller = &m_identity;
};

/// Supplies IUnknown, IDispatch and IProvideClassInfo; the derived class adds the interface's own members.
template <class Interface>
class DualObject : public Interface, public ObjectRoot {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** result) final
    {
        return Controller().QueryInterface(iid, result);
    }
    STDMETHODIMP_(ULONG) AddRef() final { return Controller().AddRef(); }
    STDMETHODIMP_(ULONG) Release() final { return Controller().Release(); }

    STDMETHODIMP GetTypeInfoCount(UINT* count) final
    {
        return Return(count, [] { return 1; });
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) final { return QueryTypeInfo(index, info); }
    STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID, DISPID* ids) final
    {
        return LookUpNames(reserved, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID, WORD flags, DISPPARAMS* arguments, VARIANT* result,
                        EXCEPINFO* exception, UINT* badArgument) final
    {
        return InvokeMember(id, reserved, flags, arguments, result, exception, badArgument);
    }

protected:
    DualObject(const CLSID& clsid, NameLookup lookup)
        : ObjectRoot(clsid, __uuidof(Interface), lookup, m_sharedDispatcher)
    {}

private:
    IDispatch& DualInterface() final { return *this; }

    /// Made by the first late-bound call to any object. It holds no COM reference, so it can stay until
    /// the DLL unloads.
    static inline std::optional<Dispatcher> m_sharedDispatcher;
};

} // namespace com
