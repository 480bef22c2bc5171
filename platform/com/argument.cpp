#include "platform/com/argument.h"

#include "platform/com/boundary.h"
#include "platform/com/text.h"

namespace com {
namespace {

constexpr auto kFillPattern = static_cast<LONGLONG>(0xA5A5A5A5A5A5A5A5);

/// Scripts know no VT_INT; it is the same 32 bits as VT_I4.
VARTYPE ScriptType(VARTYPE type)
{
    return type == VT_INT ? VARTYPE{VT_I4} : type;
}

bool IsReferenceTo(const VARIANT& value, VARTYPE type)
{
    return (value.vt & VT_BYREF) != 0 && ScriptType(value.vt & ~VT_BYREF) == ScriptType(type);
}

} // namespace

void Argument::Bind(const Parameter& parameter, VARIANT& given)
{
    VARIANT* value = &given;
    while (IsReferenceTo(*value, VT_VARIANT)) {
        value = &Required(value->pvarVal);
    }
    const bool isVariable = value != &given;
    const bool isText = parameter.pointer && parameter.type == VT_I1;

    if (!parameter.pointer && parameter.type == VT_VARIANT) {
        BindVariant(*value, isVariable);
    } else if (!parameter.pointer) {
        BindValue(parameter.type, *value);
    } else if (parameter.type == VT_VARIANT) {
        BindVariantOutput(*value, isVariable);
    } else if (IsReferenceTo(*value, parameter.type)) {
        PassPointer(value->byref);
    } else if (isText && parameter.out) {
        BindTextBuffer(*value, isVariable);
    } else if (isText) {
        BindText(*value);
    } else {
        BindOutput(parameter, *value, isVariable);
    }
}

void Argument::BindReturnValue(const Parameter& parameter)
{
    m_value.vt = ScriptType(parameter.type);
    PassPointer(&m_value.llVal);
}

void Argument::BindValue(VARTYPE type, VARIANT& given)
{
    m_passedType = ScriptType(type);
    Check(VariantChangeType(&m_value, &given, 0, m_passedType));
    m_passed = m_value;
}

void Argument::BindVariant(const VARIANT& given, bool isVariable)
{
    m_passedType = VT_VARIANT;
    m_passed = given;
    // The variable of an array declared with Dim holds only a reference to the array.
    if (isVariable && V_ISARRAY(&given) && V_ISBYREF(&given)) {
        m_passed.vt = given.vt & ~VT_BYREF;
        m_passed.parray = Required(given.pparray);
    }
}

void Argument::BindVariantOutput(VARIANT& given, bool isVariable)
{
    // A typed variable cannot take a VARIANT. A plain value is a legal argument; the output is then lost.
    if (!isVariable && V_ISBYREF(&given)) {
        throw Error(DISP_E_TYPEMISMATCH);
    }
    PassPointer(isVariable ? &given : &m_value);
}

void Argument::BindText(VARIANT& given)
{
    Check(VariantChangeType(&m_value, &given, 0, VT_BSTR));
    m_text = ToAnsi(m_value.bstrVal);
    PassPointer(m_text.data());
}

void Argument::BindTextBuffer(VARIANT& given, bool isVariable)
{
    if (IsReferenceTo(given, VT_BSTR)) {
        Required(given.pbstrVal);
        m_variable = &given;
    } else if (V_ISBYREF(&given)) {
        throw Error(DISP_E_TYPEMISMATCH);
    } else if (isVariable) {
        m_variable = &given;
    }
    m_text.assign(kTextBufferSize, '\0');
    PassPointer(m_text.data());
}

void Argument::BindOutput(const Parameter& parameter, VARIANT& given, bool isVariable)
{
    const VARTYPE type = ScriptType(parameter.type);
    if (V_ISBYREF(&given)) {
        throw Error(DISP_E_TYPEMISMATCH);
    }
    if (!isVariable) {
        // A plain value is a legal argument; the output is then lost.
        Check(VariantChangeType(&m_value, &given, 0, type));
        if (type == VT_BSTR && !parameter.in) {
            // The member would overwrite it without freeing it.
            SysFreeString(std::exchange(m_value.bstrVal, nullptr));
        }
        PassPointer(&m_value.llVal);
        return;
    }

    const bool hasInput =
        parameter.in && given.vt != VT_EMPTY && SUCCEEDED(VariantChangeType(&m_value, &given, 0, type));
    if (!hasInput) {
        m_value.vt = type;
        m_value.llVal = type == VT_BSTR ? 0 : kFillPattern;
    }
    m_bitsBefore = m_value.llVal;
    m_variable = &given;
    PassPointer(&m_value.llVal);
}

void Argument::PassPointer(void* pointer)
{
    m_passedType = VT_BYREF | VT_UI1;
    m_passed.vt = m_passedType;
    m_passed.byref = pointer;
}

bool Argument::WasWritten() const
{
    if (m_variable == nullptr) {
        return false;
    }
    if (!m_text.empty()) {
        return m_text.front() != '\0';
    }
    return m_value.vt == VT_BSTR ? m_value.bstrVal != nullptr : m_value.llVal != m_bitsBefore;
}

void Argument::WriteBack(bool anyOutputWritten)
{
    const bool isByteOutput = m_variable != nullptr && m_value.vt == VT_UI1;
    if (!WasWritten() && !(isByteOutput && anyOutputWritten)) {
        return;
    }
    if (!m_text.empty()) {
        m_text.resize(m_text.find('\0'));
        m_value.bstrVal = ToBstr(m_text).release();
        m_value.vt = VT_BSTR;
    }
    if (IsReferenceTo(*m_variable, VT_BSTR)) {
        std::swap(*m_variable->pbstrVal, m_value.bstrVal);
    } else {
        Check(VariantClear(m_variable));
        *m_variable = m_value.Detach();
    }
}

} // namespace com
