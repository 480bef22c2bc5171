#include "novram_manager/items/item_lists.h"

#include "novram_manager/items/parameter_names.h"
#include "novram_manager/text/text_routines.h"
#include "novram_manager/text/trace_files.h"

#include <algorithm>

namespace novram {
namespace {

template <class ItemType, class Value>
bool SetValueOf(ItemType* item, Value value)
{
    if (item != nullptr) {
        item->SetValue(value);
    }
    return item != nullptr;
}

} // namespace

Item* ItemList::Find(std::string_view name) const
{
    const auto found =
        std::ranges::find_if(m_items, [name](const auto& item) { return item->NameEquals(name); });
    return found != m_items.end() ? found->get() : nullptr;
}

void ItemList::ResetConfigs()
{
    std::ranges::for_each(m_items, &Item::ResetConfig);
}

void ItemList::ResetValues()
{
    std::ranges::for_each(m_items, &Item::ResetValue);
}

void ItemList::DecodeAll(const MemoryImage& image)
{
    for (const auto& item : m_items) {
        item->Decode(image);
    }
}

void ItemList::CodeAll(MemoryImage& image)
{
    for (const auto& item : m_items) {
        if (item->IsEnabled()) {
            item->Code(image);
        }
    }
}

void ItemList::ReportNotSupported(const std::string& name)
{
    ReportFile.Write("Error: [%s] is not supported. Call from client\n", name.c_str());
}

IntList::IntList() : TypedList(IntParameterNames) {}

int IntList::GetInt(const std::string& name) const
{
    const IntItem* item = FindOrReport(name);
    return item != nullptr ? item->GetValue() : kNotFound;
}

bool IntList::SetInt(const std::string& name, int value)
{
    return SetValueOf(FindOrReport(name), value);
}

FloatList::FloatList() : TypedList(FloatParameterNames) {}

float FloatList::GetFloat(const std::string& name) const
{
    const FloatItem* item = FindOrReport(name);
    return item != nullptr ? item->GetValue() : kNotFound;
}

bool FloatList::SetFloat(const std::string& name, float value)
{
    return SetValueOf(Find(name), value);
}

StringList::StringList() : TypedList(StringParameterNames) {}

std::string StringList::GetString(const std::string& name) const
{
    const StringItem* item = FindOrReport(name);
    return item != nullptr ? item->GetValue() : "";
}

bool StringList::SetString(const std::string& name, std::string_view value)
{
    return SetValueOf(Find(name), value);
}

BcdList::BcdList() : TypedList(BcdParameterNames) {}

std::string BcdList::GetBcdString(const std::string& name) const
{
    const BcdItem* item = FindOrReport(name);
    return item != nullptr ? item->GetValue() : "";
}

bool BcdList::SetBcdString(const std::string& name, std::string_view digits)
{
    return SetValueOf(Find(name), digits);
}

BitList::BitList() : TypedList(BitParameterNames) {}

int BitList::GetNumberOfItems(const std::string& name) const
{
    const BitItem* item = FindOrReport(name);
    return item != nullptr ? item->GetNumberOfItems() : kNotFound;
}

int BitList::GetEditNumber(const std::string& name) const
{
    const BitItem* item = FindOrReport(name);
    return item != nullptr ? item->GetEditNumber() : kNotFound;
}

int BitList::GetSelectedItemNr(const std::string& name)
{
    BitItem* item = FindOrReport(name);
    return item != nullptr ? item->GetSelectedItemNr() : kNotFound;
}

bool BitList::SetSelectedNumber(const std::string& name, int number)
{
    BitItem* item = Find(name);
    if (item != nullptr) {
        item->SetSelectedNumber(number);
    }
    return item != nullptr;
}

void BitList::SetBeginItems(const std::string& name)
{
    if (BitItem* item = Find(name)) {
        item->SetBeginItems();
    }
}

void BitList::GetEntry(const std::string& name, int number, std::string& text, std::string& factor) const
{
    if (const BitItem* item = Find(name)) {
        item->GetEntry(number, text, factor);
    }
}

NextItemResult BitList::GetNextItem(const std::string& name, int& nr, std::string& text, std::string& factor)
{
    BitItem* item = FindOrReport(name);
    if (item == nullptr) {
        return kNextItemNone;
    }
    const NextItemResult result = item->GetNextItem(nr, text, factor);
    if (!HasBracket(text)) {
        return result;
    }

    BitItem* referred = Find(BracketContent(text));
    if (referred == nullptr) {
        return kNextItemRefersToValue;
    }
    std::string referredText;
    referred->GetEntry(referred->GetSelectedItemNr(), referredText, factor);
    text = ReplaceBracket(text, referredText);
    return result;
}

} // namespace novram
