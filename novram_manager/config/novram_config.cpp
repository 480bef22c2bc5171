#include "novram_manager/config/novram_config.h"

#include "novram_manager/text/text_routines.h"
#include "novram_manager/text/trace_files.h"

#include <algorithm>

namespace novram {
namespace {

constexpr int kLargestInt = std::numeric_limits<int>::max();

std::optional<int> Within(std::optional<int> value, int low, int high)
{
    return value && InRange(*value, low, high) ? value : std::nullopt;
}

void ParsePos(Item& item, const std::string& value)
{
    if (const auto pos = Within(ParseDecimal(value), 0, MemorySize - 1)) {
        item.SetPosition(*pos);
    }
}

void ParseLen(Item& item, const std::string& value)
{
    if (const auto len = Within(ParseDecimal(value), 1, MemorySize)) {
        item.SetLen(*len);
    }
}

std::optional<int> ParseScale(const Item& item, const char* key, const std::string& value, int smallest)
{
    const auto scale = Within(ParseDecimal(value), smallest, kLargestInt);
    if (!scale) {
        ReportFile.Write("Error: [%s] '%s' expects integer value\n", item.GetName().c_str(), key);
    }
    return scale;
}

void ParseDiv(Item& item, const std::string& value)
{
    if (const auto div = ParseScale(item, "div", value, 1)) {
        item.SetDiv(*div);
    }
}

void ParseMul(Item& item, const std::string& value)
{
    if (const auto mul = ParseScale(item, "mul", value, 0)) {
        item.SetMul(*mul);
    }
}

void ParseTip(Item& item, const std::string& value)
{
    item.SetTip(value);
}

void ParseMask(Item& item, const std::string& value)
{
    auto* selection = dynamic_cast<BitItem*>(&item);
    const auto mask = Within(ParseDecimal(value).value_or(ParseHex(value)), 0, UINT8_MAX);
    if (selection != nullptr && mask) {
        selection->SetMask(*mask);
    }
}

void ParseIgnore(Item& item, const std::string& value)
{
    auto* selection = dynamic_cast<BitItem*>(&item);
    const auto ignore = Within(ParseHex(value), 0, UINT8_MAX);
    if (selection != nullptr && ignore) {
        selection->SetIgnore(*ignore);
    }
}

struct NamedKey {
    std::string_view name;
    void (*parse)(Item& item, const std::string& value);
};

constexpr std::array<NamedKey, 7> kNamedKeys{{
    {"pos", ParsePos},
    {"len", ParseLen},
    {"div", ParseDiv},
    {"mul", ParseMul},
    {"tip", ParseTip},
    {"mask", ParseMask},
    {"ignore", ParseIgnore},
}};

const NamedKey* FindNamedKey(std::string_view key)
{
    const auto* found = std::ranges::find(kNamedKeys, key, &NamedKey::name);
    return found != kNamedKeys.end() ? found : nullptr;
}

/// The number of the entry that a key adds; nothing for a key that adds none.
std::optional<int> EntryNumber(std::string_view key)
{
    return key == "*" ? AutoNumber : Within(ParseDecimal(key), 0, kLargestEntryNumber);
}

} // namespace

NovramConfig::NovramConfig()
{
    SettingsFile.Empty();
    ReportFile.Empty();
}

void NovramConfig::Load()
{
    for (ItemList* list : m_listViews) {
        list->ResetConfigs();
        list->ResetValues();
    }
    for (Item* item : ParseSectionNames()) {
        ParseSectionValues(*item, ParseSectionKeys(*item));
    }
}

std::vector<Item*> NovramConfig::ParseSectionNames() const
{
    std::vector<Item*> items;
    for (const std::string& name : m_iniFile.ReadSectionNames()) {
        if (IsKnownName(name)) {
            items.push_back(Find(name));
        } else {
            ReportFile.Write("Warning: [%s] not supported\n", name.c_str());
        }
    }
    return items;
}

std::vector<std::string> NovramConfig::ParseSectionKeys(const Item& item) const
{
    std::vector<std::string> keys;
    for (std::string& key : m_iniFile.ReadKeyNames(item.GetName())) {
        if (FindNamedKey(key) != nullptr || EntryNumber(key)) {
            keys.push_back(std::move(key));
        } else {
            ReportFile.Write("Error: [%s] key '%s' not supported\n", item.GetName().c_str(), key.c_str());
        }
    }
    return keys;
}

void NovramConfig::ParseSectionValues(Item& item, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        const std::string value = m_iniFile.ReadValue(item.GetName(), key);
        if (value.empty()) {
            continue;
        }
        if (const NamedKey* named = FindNamedKey(key)) {
            named->parse(item, value);
        } else if (auto* selection = dynamic_cast<BitItem*>(&item)) {
            ParseEntry(*selection, key, value);
        }
    }
}

void NovramConfig::ParseEntry(BitItem& item, const std::string& key, const std::string& value)
{
    std::string text;
    std::string factor;
    SplitEntry(value, text, factor);
    RemoveSpaces(factor);
    if (!IsValidFactor(factor)) {
        ReportFile.Write("Error: [%s] '%s' expects float format\n", item.GetName().c_str(), key.c_str());
    } else {
        item.AddEntry(EntryNumber(key).value(), text, factor);
    }
}

bool NovramConfig::IsValidFactor(std::string_view factor)
{
    const auto fraction = SplitFraction(factor);
    return fraction ? fraction->IsValid() : IsFloat(factor) || HasBracket(factor);
}

void NovramConfig::DecodeAll(const MemoryImage& image)
{
    for (ItemList* list : m_listViews) {
        list->DecodeAll(image);
    }
}

void NovramConfig::CodeAll(MemoryImage& image)
{
    for (ItemList* list : m_listViews) {
        list->CodeAll(image);
    }
}

void NovramConfig::CodeOne(const std::string& name, MemoryImage& image)
{
    if (Item* item = Find(name)) {
        item->Code(image);
    }
}

bool NovramConfig::IsEnabled(const std::string& name) const
{
    const Item* item = FindOrReport(name);
    return item != nullptr && item->IsEnabled();
}

int NovramConfig::GetPosition(const std::string& name) const
{
    const Item* item = FindOrReport(name);
    return item != nullptr ? item->GetPosition() : -1;
}

void NovramConfig::GetRange(const std::string& name, int& begin, int& end) const
{
    if (const Item* item = FindOrReport(name)) {
        item->GetRange(begin, end);
    }
}

std::string NovramConfig::GetTip(const std::string& name) const
{
    const Item* item = FindOrReport(name);
    return item != nullptr ? item->GetTip() : "";
}

Item* NovramConfig::Find(std::string_view name) const
{
    for (const ItemList* list : m_listViews) {
        if (Item* item = list->Find(name)) {
            return item;
        }
    }
    return nullptr;
}

const Item* NovramConfig::FindOrReport(const std::string& name) const
{
    const Item* item = Find(name);
    if (item == nullptr) {
        ItemList::ReportNotSupported(name);
    }
    return item;
}

} // namespace novram
