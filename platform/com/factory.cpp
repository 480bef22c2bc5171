#include "platform/com/server.h"

#include <algorithm>
#include <atomic>

namespace com {
namespace {

class Factory final : public IClassFactory {
public:
    explicit Factory(const ClassEntry& entry) : m_entry(entry) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override
    {
        return Boundary([&] {
            Required(result) = nullptr;
            Check(iid == IID_IUnknown || iid == IID_IClassFactory ? S_OK : E_NOINTERFACE);
            *result = Ptr<IClassFactory>::Share(this).Detach();
        });
    }

    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }

    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG remaining = --m_references;
        if (remaining == 0) {
            delete this;
        }
        return remaining;
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override
    {
        return Boundary([&] {
            Required(result) = nullptr;
            Check(outer == nullptr || iid == IID_IUnknown ? S_OK : CLASS_E_NOAGGREGATION);
            Check(ObjectRoot::Activate(Construct(), outer, iid, result));
        });
    }

    STDMETHODIMP LockServer(BOOL lock) override
    {
        lock ? LockModule() : UnlockModule();
        return S_OK;
    }

private:
    /// Hosts know one code for a constructor that failed, whatever the cause.
    std::unique_ptr<ObjectRoot> Construct() const
    {
        try {
            return m_entry.create();
        } catch (...) {
            throw Error(E_OUTOFMEMORY);
        }
    }

    ModuleLock m_moduleLock;
    const ClassEntry& m_entry;
    std::atomic<ULONG> m_references = 0;
};

} // namespace
} // namespace com

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** result)
{
    using namespace com;
    return Boundary([&] {
        Required(result) = nullptr;
        const auto entry = std::ranges::find_if(
            thisServer.classes, [&](const ClassEntry& known) { return known.clsid == clsid; });
        Check(entry != thisServer.classes.end() ? S_OK : CLASS_E_CLASSNOTAVAILABLE);
        Check(Ptr<IClassFactory>::Share(new Factory(*entry))->QueryInterface(iid, result));
    });
}

STDAPI DllCanUnloadNow()
{
    return com::IsModuleLocked() ? S_FALSE : S_OK;
}
