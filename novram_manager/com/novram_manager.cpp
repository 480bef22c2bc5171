#include "novram_manager/com/novram_manager.h"

#include "novram_manager/text/message_box.h"
#include "novram_manager/text/text_routines.h"
#include "novram_manager/text/trace_files.h"
#include "platform/com/text.h"

#include <cstring>

using namespace novram;

static_assert(ProfileBufferSize <= com::kTextBufferSize, "a script's GetTooltip must have room for any tip");

namespace {

std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

bool CheckAddress(int adress)
{
    const bool inside = InRange(adress, 0, MemorySize - 1);
    if (!inside) {
        ShowError("error", "adress outside range");
    }
    return inside;
}

} // namespace

NovramManager::NovramManager() : DualObject(CLSID_NovramManager, com::NameLookup::MembersAndParameters)
{
    loggingEnabled = false;
}

// --- Frames of the members that name a parameter ---

bool NovramManager::CheckNotConfigured(char* name, const char* fallbackText)
{
    int enabled = 0;
    com::Check(IsEnabled(name, &enabled));
    if (enabled == 0) {
        ShowWarning("Sectionname: " + Text(name) + " is not configured\n" + fallbackText);
    }
    return enabled == 0;
}

template <class Value, class Getter>
HRESULT NovramManager::GetNumber(char* name, Value* result, const char* fallbackText, Value fallback,
                                 Getter get)
{
    return Return(result,
                  [&]() -> Value { return CheckNotConfigured(name, fallbackText) ? fallback : get(name); });
}

template <class Getter>
HRESULT NovramManager::GetText(char* name, BSTR* value, Getter get)
{
    return Call([&] {
        com::Required(value);
        if (!CheckNotConfigured(name, "")) {
            *value = com::ToBstr(get(name)).release();
        }
    });
}

template <class Setter>
HRESULT NovramManager::SetAndCode(char* name, Setter set)
{
    return Call([&] {
        // A parameter of another type was not set, and coding it would write a stale value.
        if (!CheckNotConfigured(name, "") && set(name)) {
            m_config.CodeOne(name, m_memory);
        }
    });
}

HRESULT NovramManager::IsOfType(char* name, const ItemList& list, int* result)
{
    return GetNumber(name, result, "0", 0, [&](const char* known) { return list.Contains(known) ? 1 : 0; });
}

// --- Configuration file and trace files ---

STDMETHODIMP NovramManager::SetDrive(char* drivename)
{
    return Call([&] { m_config.SetDrive(Text(drivename)); });
}

STDMETHODIMP NovramManager::SetPathConfig(char* path)
{
    return Call([&] { m_config.SetPathConfig(Text(path)); });
}

STDMETHODIMP NovramManager::SetConfigfile(char* configfile, int* result)
{
    return Return(result, [&] { return m_config.SetConfigfile(Text(configfile)) ? 1 : 0; });
}

STDMETHODIMP NovramManager::SetConfigurationMemory()
{
    return Call([&] { m_config.Load(); });
}

STDMETHODIMP NovramManager::EnableLogging()
{
    loggingEnabled = true;
    return S_OK;
}

STDMETHODIMP NovramManager::DisableLogging()
{
    loggingEnabled = false;
    return S_OK;
}

// --- The image ---

STDMETHODIMP NovramManager::GetMemory(int adress, unsigned char* mem_byte)
{
    return Return(mem_byte, [&] { return CheckAddress(adress) ? m_memory[adress] : std::uint8_t{0}; });
}

STDMETHODIMP NovramManager::SetMemory(int adress, unsigned char mem_byte)
{
    return Call([&] {
        if (CheckAddress(adress)) {
            m_memory[adress] = mem_byte;
        }
    });
}

STDMETHODIMP NovramManager::Coding()
{
    return Call([&] { m_config.CodeAll(m_memory); });
}

STDMETHODIMP NovramManager::Decoding()
{
    return Call([&] { m_config.DecodeAll(m_memory); });
}

// --- What the configuration says about a parameter ---

STDMETHODIMP NovramManager::IsEnabled(char* name, int* result)
{
    return Return(result, [&] { return m_config.IsEnabled(Text(name)) ? 1 : 0; });
}

STDMETHODIMP NovramManager::IsBitType(char* name, int* result)
{
    return IsOfType(name, m_config.bitList, result);
}

STDMETHODIMP NovramManager::IsFloatType(char* name, int* result)
{
    return IsOfType(name, m_config.floatList, result);
}

STDMETHODIMP NovramManager::IsIntType(char* name, int* result)
{
    return IsOfType(name, m_config.intList, result);
}

STDMETHODIMP NovramManager::IsStringType(char* name, int* result)
{
    return IsOfType(name, m_config.stringList, result);
}

STDMETHODIMP NovramManager::GetAdress(char* name, int* result)
{
    return GetNumber(name, result, "Returns 0", 0, [&](auto known) { return m_config.GetPosition(known); });
}

STDMETHODIMP NovramManager::GetRange(char* name, int* begin, int* end)
{
    return Call([&] {
        com::Required(begin);
        com::Required(end);
        if (CheckNotConfigured(name, "Returns 1 and 2")) {
            *begin = 1;
            *end = 2;
        } else {
            m_config.GetRange(name, *begin, *end);
        }
    });
}

STDMETHODIMP NovramManager::GetTooltip(char* name, char* tip)
{
    return Call([&] {
        com::Required(tip);
        // No size comes with the buffer: the caller must have room for the tip and its NUL.
        if (const std::string text = m_config.GetTip(Text(name)); !text.empty()) {
            std::memcpy(tip, text.c_str(), text.size() + 1);
        }
    });
}

// --- Values ---

STDMETHODIMP NovramManager::GetFloat(char* name, float* value)
{
    return GetNumber(name, value, "Returns 1.0", 1.0F,
                     [&](auto known) { return m_config.floatList.GetFloat(known); });
}

STDMETHODIMP NovramManager::GetInt(char* name, int* value)
{
    return GetNumber(name, value, "Returns 1", 1, [&](auto known) { return m_config.intList.GetInt(known); });
}

STDMETHODIMP NovramManager::GetString(char* name, BSTR* value)
{
    return GetText(name, value, [&](auto known) { return m_config.stringList.GetString(known); });
}

STDMETHODIMP NovramManager::GetBcdString(char* name, BSTR* value)
{
    return GetText(name, value, [&](auto known) { return m_config.bcdList.GetBcdString(known); });
}

STDMETHODIMP NovramManager::SetFloat(char* name, float value)
{
    return SetAndCode(name, [&](auto known) { return m_config.floatList.SetFloat(known, value); });
}

STDMETHODIMP NovramManager::SetInt(char* name, int value)
{
    return SetAndCode(name, [&](auto known) { return m_config.intList.SetInt(known, value); });
}

STDMETHODIMP NovramManager::SetString(char* name, char* value)
{
    return SetAndCode(name, [&](auto known) { return m_config.stringList.SetString(known, Text(value)); });
}

STDMETHODIMP NovramManager::SetBcdString(char* name, char* value)
{
    return SetAndCode(name, [&](auto known) { return m_config.bcdList.SetBcdString(known, Text(value)); });
}

// --- Selections ---

STDMETHODIMP NovramManager::GetSelectedItemNr(char* name, int* number)
{
    return GetNumber(name, number, "Returns -1", -1,
                     [&](auto known) { return m_config.bitList.GetSelectedItemNr(known); });
}

STDMETHODIMP NovramManager::SetSelectedNumber(char* name, int selectedNumber)
{
    return SetAndCode(name,
                      [&](auto known) { return m_config.bitList.SetSelectedNumber(known, selectedNumber); });
}

STDMETHODIMP NovramManager::GetEditNumber(char* name, int* number)
{
    return GetNumber(name, number, "Returns -1", -1,
                     [&](auto known) { return m_config.bitList.GetEditNumber(known); });
}

STDMETHODIMP NovramManager::GetNumberOfItems(char* name, int* number)
{
    return GetNumber(name, number, "Returns 0", 0,
                     [&](auto known) { return m_config.bitList.GetNumberOfItems(known); });
}

STDMETHODIMP NovramManager::SetBeginItems(char* name)
{
    return Call([&] {
        if (!CheckNotConfigured(name, "")) {
            m_config.bitList.SetBeginItems(name);
        }
    });
}

STDMETHODIMP NovramManager::GetNextItem(char* name, int* nr, BSTR* itemname, int* result)
{
    return Return(result, [&] {
        com::Required(nr);
        com::Required(itemname);
        if (CheckNotConfigured(name, "Returns -1")) {
            *nr = -1;
            return kNextItemNone;
        }
        std::string text;
        std::string factor;
        NextItemResult outcome = m_config.bitList.GetNextItem(name, *nr, text, factor);
        if (outcome == kNextItemRefersToValue) {
            outcome = ResolveStringReference(text);
        }
        *itemname = com::ToBstr(text).release();
        return outcome;
    });
}

NextItemResult NovramManager::ResolveStringReference(std::string& text) const
{
    std::string reference = text;
    RemoveSpaces(reference);
    const std::string name = BracketContent(reference);
    const bool found = m_config.stringList.Contains(name);

    std::string value = m_config.stringList.GetString(name);
    if (found && value.empty()) {
        value = "[" + name + "]";
    }
    if (std::string resolved = ReplaceBracket(reference, value); !resolved.empty()) {
        text = std::move(resolved);
    }
    return found ? kNextItemRefersToValue : kNextItemNone;
}

STDMETHODIMP NovramManager::GetFactorSelectedItem(char* name, float* result)
{
    return GetNumber(name, result, "Returns 1.0", 1.0F, [&](auto known) {
        int selected = 0;
        com::Check(GetSelectedItemNr(known, &selected));
        std::string text;
        std::string factor;
        m_config.bitList.GetEntry(known, selected, text, factor);
        return EvaluateFactor(known, factor).value_or(*result);
    });
}

std::optional<float> NovramManager::EvaluateFactor(const std::string& name, const std::string& factor) const
{
    if (const auto fraction = SplitFraction(factor)) {
        if (!fraction->IsValid()) {
            return std::nullopt;
        }
        return ParseFloat(fraction->numerator) /
               FloatForFactor(BracketContent(fraction->denominator), "error",
                              "Called incorrect Floattype sectionname for factor");
    }
    if (IsFloat(factor)) {
        return ParseFloat(factor);
    }
    if (HasBracket(factor)) {
        const std::string referred = BracketContent(factor);
        return FloatForFactor(referred, "Error", "Called incorrect Floattype sectionname: " + referred);
    }
    if (factor == kNoFactor) {
        ShowError("Error", "Called Bittype sectionname: " + name + " without configured factor");
        return 1.0F;
    }
    return std::nullopt;
}

float NovramManager::FloatForFactor(const std::string& name, const char* caption,
                                    const std::string& complaint) const
{
    const float value = m_config.floatList.GetFloat(name);
    if (value != FloatList::kNotFound) {
        return value;
    }
    ShowError(caption, complaint);
    return 1.0F;
}
