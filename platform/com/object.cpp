#include "platform/com/object.h"

#include "platform/win32/slim_lock.h"

#include <mutex>

namespace com {
namespace {

/// One for all interfaces, since Wine cannot load a type library on two threads at once.
win32::SlimLock dispatchersLock;

} // namespace

ObjectRoot::ObjectRoot(const CLSID& clsid, const IID& iid, NameLookup lookup,
                       std::optional<Dispatcher>& dispatcher)
    : m_clsid(clsid), m_iid(iid), m_lookup(lookup), m_dispatcher(dispatcher)
{}

HRESULT ObjectRoot::Activate(std::unique_ptr<ObjectRoot> object, IUnknown* outer, REFIID iid, void** result)
{
    if (outer != nullptr) {
        object->m_controller = outer;
    }
    return Ptr<IUnknown>::Share(&object.release()->m_identity)->QueryInterface(iid, result);
}

HRESULT ObjectRoot::QueryTypeInfo(UINT index, ITypeInfo** info)
{
    return Call([&] {
        Required(info) = nullptr;
        Check(index == 0 ? S_OK : DISP_E_BADINDEX);
        *info = LoadTypeInfo(m_iid).Detach();
    });
}

HRESULT ObjectRoot::LookUpNames(REFIID reserved, LPOLESTR* names, UINT count, DISPID* ids)
{
    return Call([&] {
        Check(GetDispatcher(reserved).GetIDsOfNames({&Required(names), count}, {&Required(ids), count}));
    });
}

HRESULT ObjectRoot::InvokeMember(DISPID id, REFIID reserved, WORD flags, DISPPARAMS* arguments,
                                 VARIANT* result, EXCEPINFO* exception, UINT* badArgument)
{
    return Call([&] {
        GetDispatcher(reserved).Invoke(DualInterface(), id, flags, Required(arguments), result, exception,
                                       badArgument);
    });
}

const Dispatcher& ObjectRoot::GetDispatcher(REFIID reserved)
{
    Check(reserved == IID_NULL ? S_OK : DISP_E_UNKNOWNINTERFACE);
    const std::scoped_lock lock(dispatchersLock);
    if (!m_dispatcher) {
        m_dispatcher.emplace(*LoadTypeInfo(m_iid).Get(), m_lookup);
    }
    return *m_dispatcher;
}

STDMETHODIMP ObjectRoot::Identity::QueryInterface(REFIID iid, void** result)
{
    if (result == nullptr) {
        return E_POINTER;
    }
    IUnknown* found = nullptr;
    if (iid == IID_IUnknown) {
        found = this;
    } else if (iid == m_object.m_iid || iid == IID_IDispatch) {
        found = &m_object.DualInterface();
    } else if (iid == IID_IProvideClassInfo) {
        found = &m_object.m_classInfo;
    }
    *result = found;
    if (found == nullptr) {
        return E_NOINTERFACE;
    }
    found->AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) ObjectRoot::Identity::AddRef()
{
    return ++m_references;
}

STDMETHODIMP_(ULONG) ObjectRoot::Identity::Release()
{
    const ULONG remaining = --m_references;
    if (remaining == 0) {
        delete &m_object;
    }
    return remaining;
}

STDMETHODIMP ObjectRoot::ClassInfo::QueryInterface(REFIID iid, void** result)
{
    return m_object.Controller().QueryInterface(iid, result);
}

STDMETHODIMP_(ULONG) ObjectRoot::ClassInfo::AddRef()
{
    return m_object.Controller().AddRef();
}

STDMETHODIMP_(ULONG) ObjectRoot::ClassInfo::Release()
{
    return m_object.Controller().Release();
}

STDMETHODIMP ObjectRoot::ClassInfo::GetClassInfo(ITypeInfo** info)
{
    return m_object.Return(info, [&] { return LoadTypeInfo(m_object.m_clsid).Detach(); });
}

} // namespace com
