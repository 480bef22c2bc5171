#pragma once

#include "platform/com/argument.h"

#include <span>
#include <string>
#include <vector>

namespace com {

/// Which names IDispatch::GetIDsOfNames knows. Letter case never counts.
enum class NameLookup {
    /// A member's name, followed by names of its parameters.
    MembersAndParameters,
    /// Members' names, and "get_" or "put_" before the name of a property that has that accessor.
    MembersAndAccessors,
};

/// The late-bound side of one dual interface, driven by its type information.
class Dispatcher {
public:
    Dispatcher(ITypeInfo& dualInterface, NameLookup lookup);

    HRESULT GetIDsOfNames(std::span<const LPOLESTR> names, std::span<DISPID> ids) const;

    /// Throws an Error with the code that IDispatch::Invoke is to return.
    void Invoke(IDispatch& object, DISPID id, WORD flags, const DISPPARAMS& given, VARIANT* result,
                EXCEPINFO* exception, UINT* badArgument) const;

    struct Member {
        std::wstring name;
        DISPID id = DISPID_UNKNOWN;
        INVOKEKIND kind = INVOKE_FUNC;
        SHORT tableOffset = 0;
        std::vector<Parameter> parameters;
        bool returnsValue = false; ///< Through its last parameter.
    };

private:
    const Member* FindByName(const wchar_t* name) const;

    NameLookup m_lookup;
    std::vector<Member> m_members;
};

} // namespace com
