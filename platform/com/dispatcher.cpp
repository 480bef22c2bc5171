#include "platform/com/dispatcher.h"

#include "platform/com/boundary.h"

#include <algorithm>
#include <cwchar>

namespace com {
namespace {

using Member = Dispatcher::Member;

/// A dual interface has two descriptions; this is the one of its function table.
Ptr<ITypeInfo> FunctionTableOf(ITypeInfo& dualInterface)
{
    constexpr auto kOtherHalf = static_cast<UINT>(-1);
    HREFTYPE reference = 0;
    Check(dualInterface.GetRefTypeOfImplType(kOtherHalf, &reference));
    Ptr<ITypeInfo> info;
    Check(dualInterface.GetRefTypeInfo(reference, info.Put()));
    return info;
}

UINT FunctionCount(ITypeInfo& info)
{
    TYPEATTR* attributes = nullptr;
    Check(info.GetTypeAttr(&attributes));
    const UINT count = attributes->cFuncs;
    info.ReleaseTypeAttr(attributes);
    return count;
}

/// The member's name and then its parameters'; empty for those that have none.
std::vector<std::wstring> ReadNames(ITypeInfo& info, const FUNCDESC& function)
{
    std::vector<BSTR> raw(1 + function.cParams);
    UINT found = 0;
    Check(info.GetNames(function.memid, raw.data(), raw.size(), &found));
    const std::vector<Bstr> owned(raw.begin(), raw.begin() + static_cast<int>(found));

    std::vector<std::wstring> names(raw.size());
    std::ranges::transform(owned, names.begin(), [](const Bstr& name) {
        return std::wstring(name.get(), SysStringLen(name.get()));
    });
    return names;
}

Member ReadMember(ITypeInfo& info, UINT index)
{
    FUNCDESC* raw = nullptr;
    Check(info.GetFuncDesc(index, &raw));
    const auto release = [&info](FUNCDESC* description) { info.ReleaseFuncDesc(description); };
    const std::unique_ptr<FUNCDESC, decltype(release)> function(raw, release);

    const std::vector<std::wstring> names = ReadNames(info, *function);
    Member member{names.front(), function->memid, function->invkind, function->oVft, {}, false};
    for (int i = 0; i < function->cParams; ++i) {
        const TYPEDESC& type = function->lprgelemdescParam[i].tdesc;
        const USHORT flags = function->lprgelemdescParam[i].paramdesc.wParamFlags;
        const bool pointer = type.vt == VT_PTR;
        member.parameters.push_back({.name = names[i + 1],
                                     .type = pointer ? type.lptdesc->vt : type.vt,
                                     .pointer = pointer,
                                     .in = (flags & PARAMFLAG_FIN) != 0,
                                     .out = (flags & PARAMFLAG_FOUT) != 0});
        member.returnsValue = (flags & PARAMFLAG_FRETVAL) != 0;
    }
    return member;
}

bool SameName(const std::wstring& known, const wchar_t* asked)
{
    return asked != nullptr && CompareStringOrdinal(known.c_str(), -1, asked, -1, TRUE) == CSTR_EQUAL;
}

std::wstring AccessorName(const Member& member)
{
    switch (member.kind) {
    case INVOKE_PROPERTYGET: return L"get_" + member.name;
    case INVOKE_PROPERTYPUT: return L"put_" + member.name;
    default: return member.name;
    }
}

/// A parameter's DISPID is its position.
DISPID ParameterId(const Member* member, const wchar_t* name)
{
    for (std::size_t i = 0; member != nullptr && i < member->parameters.size(); ++i) {
        if (SameName(member->parameters[i].name, name)) {
            return static_cast<DISPID>(i);
        }
    }
    return DISPID_UNKNOWN;
}

/// Where in rgvarg the argument for a parameter is: the named ones come first, the rest in reverse.
UINT ArgumentIndex(const Member& member, UINT position, const DISPPARAMS& given)
{
    const bool isAssigned = member.kind == INVOKE_PROPERTYPUT && position + 1 == given.cArgs;
    if (!isAssigned && position < given.cArgs - given.cNamedArgs) {
        return given.cArgs - 1 - position;
    }
    const DISPID wanted = isAssigned ? DISPID_PROPERTYPUT : static_cast<DISPID>(position);
    for (UINT i = 0; i < given.cNamedArgs; ++i) {
        if (given.rgdispidNamedArgs[i] == wanted) {
            return i;
        }
    }
    throw Error(DISP_E_PARAMNOTFOUND);
}

std::vector<Argument> BindArguments(const Member& member, const DISPPARAMS& given, UINT* badArgument)
{
    if (given.cNamedArgs > given.cArgs || (given.cArgs > 0 && given.rgvarg == nullptr) ||
        (given.cNamedArgs > 0 && given.rgdispidNamedArgs == nullptr)) {
        throw Error(E_INVALIDARG);
    }
    if (given.cArgs != member.parameters.size() - (member.returnsValue ? 1 : 0)) {
        throw Error(DISP_E_BADPARAMCOUNT);
    }

    std::vector<Argument> arguments(member.parameters.size());
    for (UINT position = 0; position < given.cArgs; ++position) {
        const UINT index = ArgumentIndex(member, position, given);
        const HRESULT bound =
            Boundary([&] { arguments[position].Bind(member.parameters[position], given.rgvarg[index]); });
        if (FAILED(bound) && badArgument != nullptr) {
            *badArgument = index;
        }
        Check(bound);
    }
    if (member.returnsValue) {
        arguments.back().BindReturnValue(member.parameters.back());
    }
    return arguments;
}

/// Returns what the member's function returned.
HRESULT CallFunction(IDispatch& object, const Member& member, std::vector<Argument>& arguments)
{
    std::vector<VARTYPE> types;
    std::vector<VARIANT*> values;
    for (Argument& argument : arguments) {
        types.push_back(argument.PassedType());
        values.push_back(argument.Passed());
    }
    Variant returned;
    Check(DispCallFunc(&object, member.tableOffset, CC_STDCALL, VT_ERROR, arguments.size(), types.data(),
                       values.data(), &returned));
    return returned.scode;
}

} // namespace

Dispatcher::Dispatcher(ITypeInfo& dualInterface, NameLookup lookup) : m_lookup(lookup)
{
    const Ptr<ITypeInfo> info = FunctionTableOf(dualInterface);
    const UINT count = FunctionCount(*info.Get());
    for (UINT i = 0; i < count; ++i) {
        m_members.push_back(ReadMember(*info.Get(), i));
    }
}

const Member* Dispatcher::FindByName(const wchar_t* name) const
{
    const auto found = std::ranges::find_if(m_members, [&](const Member& member) {
        return SameName(member.name, name) ||
               (m_lookup == NameLookup::MembersAndAccessors && SameName(AccessorName(member), name));
    });
    return found == m_members.end() ? nullptr : &*found;
}

HRESULT Dispatcher::GetIDsOfNames(std::span<const LPOLESTR> names, std::span<DISPID> ids) const
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0 && m_lookup == NameLookup::MembersAndParameters) {
            ids[i] = ParameterId(FindByName(names.front()), names[i]);
        } else {
            const Member* member = FindByName(names[i]);
            ids[i] = member != nullptr ? member->id : DISPID_UNKNOWN;
        }
    }
    return std::ranges::count(ids, DISPID_UNKNOWN) == 0 ? S_OK : DISP_E_UNKNOWNNAME;
}

void Dispatcher::Invoke(IDispatch& object, DISPID id, WORD flags, const DISPPARAMS& given, VARIANT* result,
                        EXCEPINFO* exception, UINT* badArgument) const
{
    // Each DISPATCH_ flag has the value of the INVOKE_ kind that it asks for.
    const auto member = std::ranges::find_if(m_members, [&](const Member& candidate) {
        return candidate.id == id && (candidate.kind & flags) != 0;
    });
    if (member == m_members.end()) {
        throw Error(DISP_E_MEMBERNOTFOUND);
    }

    std::vector<Argument> arguments = BindArguments(*member, given, badArgument);
    if (const HRESULT outcome = CallFunction(object, *member, arguments); FAILED(outcome)) {
        if (exception != nullptr) {
            *exception = {};
            exception->scode = outcome;
        }
        throw Error(DISP_E_EXCEPTION);
    }

    const bool anyOutputWritten = std::ranges::any_of(arguments, &Argument::WasWritten);
    for (Argument& argument : arguments) {
        argument.WriteBack(anyOutputWritten);
    }
    if (result != nullptr) {
        *result = member->returnsValue ? arguments.back().TakeValue() : VARIANT{};
    }
}

} // namespace com
