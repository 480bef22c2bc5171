#pragma once

#include "platform/com/owners.h"

#include <cstddef>
#include <string>

namespace com {

/// The room that a late-bound call gives to a `char*` out-parameter, terminator included.
inline constexpr std::size_t kTextBufferSize = 8192;

/// One parameter of a member, as the type library declares it.
struct Parameter {
    std::wstring name;
    VARTYPE type = VT_EMPTY; ///< For a pointer, what it points to.
    bool pointer = false;
    bool in = false;
    bool out = false;
};

/// Turns one argument of a late-bound call into what the member's function takes, and carries the
/// member's output back. Scripts have only untyped variables, which neither a `char*` nor a typed
/// out-parameter accepts as they are.
class Argument {
public:
    /// Throws an Error with a DISP_E_ code when `given` does not suit the parameter.
    void Bind(const Parameter& parameter, VARIANT& given);
    void BindReturnValue(const Parameter& parameter);

    VARTYPE PassedType() const { return m_passedType; }
    VARIANT* Passed() { return &m_passed; }

    /// Whether the member is seen to have stored a value for a script's variable.
    bool WasWritten() const;

    /// Updates the script's variable, unless the member wrote nothing. A number is known to be
    /// written when a fill pattern has gone, but any byte value can be a real result: so a byte
    /// also counts as written when another output of the call is.
    void WriteBack(bool anyOutputWritten);

    VARIANT TakeValue() { return m_value.Detach(); }

private:
    void BindValue(VARTYPE type, VARIANT& given);
    void BindVariant(const VARIANT& given, bool isVariable);
    void BindVariantOutput(VARIANT& given, bool isVariable);
    void BindText(VARIANT& given);
    void BindTextBuffer(VARIANT& given, bool isVariable);
    void BindOutput(const Parameter& parameter, VARIANT& given, bool isVariable);
    void PassPointer(void* pointer);

    VARTYPE m_passedType = VT_EMPTY;
    VARIANT m_passed{};            ///< What goes onto the stack; owns nothing.
    Variant m_value;               ///< A converted input, or the place for an output.
    LONGLONG m_bitsBefore = 0;     ///< Of m_value, when the call began.
    std::string m_text;            ///< What a `char*` points to.
    VARIANT* m_variable = nullptr; ///< Where the output goes afterwards.
};

} // namespace com
