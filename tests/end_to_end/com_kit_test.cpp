// The behaviour that both servers get from platform/com, seen through the NOVRAM manager.
#include "tests/support/com_client.h"

#include <gmock/gmock.h>

#include <TreskoNovramManager.h>
#include <ocidl.h>

#include <thread>

using namespace support;

namespace {

// The identifiers that late-bound callers use. They are written out because such callers may have
// stored them, so a changed number has to fail here.
constexpr DISPID kGetMemory = 9;
constexpr DISPID kGetRange = 12;
constexpr DISPID kGetTooltip = 15;
constexpr DISPID kIsEnabled = 17;
constexpr DISPID kSetMemory = 28;

// An aggregating object for the tests. It lives on the stack, so Release only counts and deletes
// nothing, and the count starts at 0 so that it shows just the references others hold.
class Outer final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** result) override
    {
        // Whatever the outer object does not implement goes to the inner object's own IUnknown,
        // which it got at creation.
        if (iid != IID_IUnknown) {
            return inner->QueryInterface(iid, result);
        }
        *result = com::Ptr<IUnknown>::Share(this).Detach();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    ULONG references = 0;
    com::Ptr<IUnknown> inner;
};

// The value is stored as a LONG, but a small one can also be read through the narrower members, as
// they share the low bytes: 200 as VT_I2 is 200. A VT_BYREF type with the default value is a null
// reference.
VARIANT Of(VARTYPE type, LONG value = 0)
{
    VARIANT variant{};
    variant.vt = type;
    variant.lVal = value;
    return variant;
}

// Serves references and BSTRs alike, since a variant keeps either as a pointer in the same place.
// Nothing is copied or owned, so the target must outlive the call.
VARIANT Pointing(VARTYPE type, const void* target)
{
    VARIANT variant = Of(type);
    variant.byref = const_cast<void*>(target);
    return variant;
}

class ComKit : public testing::Test {
protected:
    /// The arguments are given in the order of the parameters; the last ones may be named.
    HRESULT Invoke(DISPID id, std::vector<VARIANT> arguments, std::vector<DISPID> names = {},
                   WORD flags = DISPATCH_METHOD)
    {
        // DISPPARAMS wants the last argument first, with the named ones in front. SetMemory with
        // 200 and 5 is thus passed as 5, 200, and its names are turned round to match.
        std::ranges::reverse(arguments);
        std::ranges::reverse(names);
        DISPPARAMS parameters{arguments.data(), names.data(), arguments.size(), names.size()};
        return manager->Invoke(id, IID_NULL, 0, flags, &parameters, &result, &exception, &badArgument);
    }

    // The order of these members counts: the apartment exists before the DLL is used, and the
    // manager is released before either goes away.
    Apartment apartment;
    LoadedServer server{"TreskoNovramManager.dll"};
    com::Ptr<INovramManager> manager = server.Create<INovramManager>(CLSID_NovramManager);
    com::Variant result;
    EXCEPINFO exception{};
    // No call here has that many arguments, so the 99 shows whether Invoke has written an index.
    UINT badArgument = 99;
};

} // namespace

TEST_F(ComKit, TheDllCanUnloadOnceObjectsAndLocksAreGone)
{
    com::Ptr<IClassFactory> factory;
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
    manager.Reset();
    EXPECT_EQ(server.CanUnloadNow(), S_OK);

    // The factory is released before each check, so only the lock can still keep the DLL loaded.
    for (const BOOL lock : {TRUE, FALSE}) {
        ASSERT_EQ(server.GetFactory(CLSID_NovramManager, factory), S_OK);
        factory->LockServer(lock);
        factory.Reset();
        EXPECT_EQ(server.CanUnloadNow(), lock ? S_FALSE : S_OK);
    }

    // An interface identifier is no class. This request and the next must fail without leaving
    // anything counted, which the last line checks.
    EXPECT_EQ(server.GetFactory(IID_INovramManager, factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(server.CreateInstance(CLSID_NovramManager, nullptr, IID_IStream, manager.PutVoid()),
              E_NOINTERFACE);
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST_F(ComKit, AnAggregatedObjectDelegatesToItsOuterObject)
{
    Outer outer;
    // An aggregated object may be asked only for IUnknown at creation, since the outer object
    // needs the inner one's own.
    EXPECT_EQ(server.CreateInstance(CLSID_NovramManager, &outer, IID_IDispatch, manager.PutVoid()),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(server.CreateInstance(CLSID_NovramManager, &outer, IID_IUnknown, outer.inner.PutVoid()), S_OK);
    EXPECT_EQ(outer.references, 0U);
    {
        com::Ptr<IProvideClassInfo> provider;
        com::Ptr<IUnknown> identity;
        ASSERT_EQ(outer.QueryInterface(IID_INovramManager, manager.PutVoid()), S_OK);
        ASSERT_EQ(manager->QueryInterface(IID_IProvideClassInfo, provider.PutVoid()), S_OK);
        ASSERT_EQ(provider->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
        EXPECT_EQ(identity.Get(), &outer);
        // The manager, the provider and the identity hold one reference each, all counted by the
        // outer object.
        EXPECT_EQ(outer.references, 3U);

        com::Ptr<ITypeInfo> info;
        BstrOut name;
        ASSERT_EQ(provider->GetClassInfo(info.Put()), S_OK);
        info->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
        EXPECT_EQ(name.Text(), "NovramManager");

        manager->SetMemory(3, 42);
        EXPECT_EQ(ResultOf(manager, &INovramManager::GetMemory, 3), 42);
        // The manager belongs to the fixture and would outlive this block, so it is released by
        // hand before the count is checked.
        manager.Reset();
    }
    EXPECT_EQ(outer.references, 0U);
    // The outer object's reference to the inner one still keeps the DLL in use.
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
    outer.inner.Reset();
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST_F(ComKit, BadLateBoundCallsGiveTheUsualCodes)
{
    const com::Bstr word(SysAllocString(L"GEN_gkl"));
    const VARIANT text = Pointing(VT_BSTR, word.get());
    double real = 0;

    EXPECT_EQ(Invoke(34, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(kGetMemory, {Of(VT_I4)}, {}, DISPATCH_PROPERTYGET), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(kGetMemory, {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invoke(kGetMemory, {Of(VT_I4), Of(VT_I4)}), DISP_E_BADPARAMCOUNT);
    // SetMemory has no parameter with the identifier 5.
    EXPECT_EQ(Invoke(kSetMemory, {Of(VT_I4), Of(VT_I4)}, {5}), DISP_E_PARAMNOTFOUND);
    // The second value must fit into a byte, and 256 is the first that does not.
    EXPECT_EQ(Invoke(kSetMemory, {Of(VT_I4), Of(VT_I4, 256)}), DISP_E_OVERFLOW);
    EXPECT_EQ(Invoke(kIsEnabled, {Of(VT_NULL)}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Invoke(kGetRange, {text, Of(VT_I4), Pointing(VT_BYREF | VT_R8, &real)}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Invoke(kSetMemory, {text, Of(VT_I4)}), DISP_E_TYPEMISMATCH);
    // The index counts in the reversed order of DISPPARAMS, so the first of two arguments is
    // number 1.
    EXPECT_EQ(badArgument, 1U);
    // A null reference has the right type, so the call gets as far as an E_POINTER, which arrives
    // in the exception record and not as the return value.
    EXPECT_EQ(Invoke(kGetRange, {text, Of(VT_I4), Of(VT_BYREF | VT_I4)}), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_POINTER);
    EXPECT_EQ(IdOfName(*manager.Get(), L"Recoding"), DISPID_UNKNOWN);
}

TEST_F(ComKit, LateBoundCallsTakeNamedArgumentsAndTypedReferences)
{
    // The method comes first and its parameters follow; the odd capitals show that case does not
    // matter.
    std::array<std::wstring, 3> words = {L"setmemory", L"mem_byte", L"ADRESS"};
    std::array<LPOLESTR, 3> names = {words[0].data(), words[1].data(), words[2].data()};
    std::array<DISPID, 3> ids{};
    ASSERT_EQ(manager->GetIDsOfNames(IID_NULL, names.data(), 3, 0, ids.data()), S_OK);
    EXPECT_EQ(Invoke(ids[0], {Of(VT_I2, 200), Of(VT_I2, 5)}, {ids[1], ids[2]}), S_OK);
    EXPECT_EQ(Invoke(kGetMemory, {Of(VT_I2, 5)}), S_OK);
    EXPECT_EQ(std::pair(result.vt, result.bVal), std::pair(VARTYPE{VT_UI1}, BYTE{200}));

    WriteFile("test.ini", "[FRQ_F1_max]\npos=0\ntip=" + std::string(7000, 't') + "\n");
    manager->SetPathConfig(AsParameter("."));
    ResultOf(manager, &INovramManager::SetConfigfile, "test.ini");
    manager->SetConfigurationMemory();
    // Text may also come as a reference to single-byte characters instead of a BSTR.
    const VARIANT name = Pointing(VT_BYREF | VT_I1, "FRQ_F1_max");

    LONG end = 0;
    EXPECT_EQ(Invoke(kGetRange, {name, Of(VT_EMPTY), Pointing(VT_BYREF | VT_I4, &end)}), S_OK);
    EXPECT_EQ(end, 255);
    BstrOut tip;
    EXPECT_EQ(Invoke(kGetTooltip, {name, Pointing(VT_BYREF | VT_BSTR, tip.Put())}), S_OK);
    // Of the 7000 characters in the file, the first 5999 come back.
    EXPECT_EQ(tip.Text(), std::string(5999, 't'));
}

TEST_F(ComKit, SeveralApartmentsCreateObjectsAndCallThemByNameAtOnce)
{
    const auto host = [&] {
        // COM has to be initialised on each thread that creates objects.
        const Apartment ownApartment;
        for (int i = 0; i < 1500; ++i) {
            // The object lasts for this one statement, so creation, name lookup and release on
            // four threads keep overlapping.
            EXPECT_EQ(IdOfName(*server.Create<IDispatch>(CLSID_NovramManager).Get(), L"GetMemory"),
                      kGetMemory);
        }
    };
    // Leaving the test joins the threads, before the lambda they run and the fixture's server go
    // away.
    const std::array hosts{std::jthread(host), std::jthread(host), std::jthread(host), std::jthread(host)};
}
