#include "novram_manager/items/bit_item.h"

#include "novram_manager/text/message_box.h"
#include "novram_manager/text/trace_files.h"

#include <algorithm>
#include <bit>

namespace novram {

void BitItem::ResetValue()
{
    SetSelectedNumber(-1);
    m_editNumber = -1;
    m_mask = 0;
    m_ignore = 0;
    m_entries.clear();
    m_cursor = 0;
}

void BitItem::AddEntry(int number, std::string_view text, std::string_view factor)
{
    if (number == AutoNumber) {
        number = SmallestFreeNumber();
        if (number != AutoNumber) {
            SetEditNumber(number);
        }
    }
    m_entries.push_back({number, std::string(text), std::string(factor.empty() ? kNoFactor : factor)});
    const SelectEntry& entry = m_entries.back();
    SettingsFile.Write("[%s] %d = %s,%s\n", GetName().c_str(), number, entry.text.c_str(),
                       entry.factor.c_str());
}

int BitItem::SmallestFreeNumber() const
{
    for (int number = 0; number <= kLargestEntryNumber; ++number) {
        if (FindEntry(number) == nullptr) {
            return number;
        }
    }
    return AutoNumber;
}

const SelectEntry* BitItem::FindEntry(int number) const
{
    const auto entry = std::ranges::find(m_entries, number, &SelectEntry::number);
    return entry != m_entries.end() ? &*entry : nullptr;
}

void BitItem::GetEntry(int number, std::string& text, std::string& factor) const
{
    if (const SelectEntry* entry = FindEntry(number)) {
        text = entry->text;
        factor = entry->factor;
    } else if (m_editNumber >= 0) {
        // Of several entries with the edit number, the last one counts.
        const auto edit =
            std::ranges::find(m_entries.rbegin(), m_entries.rend(), m_editNumber, &SelectEntry::number);
        text = edit != m_entries.rend() ? edit->text : "";
        factor = edit != m_entries.rend() ? edit->factor : "";
    }
}

NextItemResult BitItem::GetNextItem(int& nr, std::string& text, std::string& factor)
{
    const bool found = m_cursor < m_entries.size();
    const SelectEntry entry = found ? m_entries[m_cursor++] : SelectEntry{-1, "", ""};
    nr = entry.number;
    text = entry.text;
    factor = entry.factor;
    return found ? kNextItemFound : kNextItemNone;
}

void BitItem::SetSelectedNumber(int number)
{
    m_selectedNumber = number;
    SettingsFile.Write("[%s] selected item = %d\n", GetName().c_str(), number);
}

int BitItem::GetSelectedItemNr()
{
    if (m_entries.empty()) {
        return -1;
    }
    if (m_selectedNumber < 0) {
        m_selectedNumber = m_entries.front().number;
        SetBeginItems();
    }
    return m_selectedNumber;
}

void BitItem::DecodeValue(const MemoryImage& image)
{
    if (m_mask == 0) {
        ShowError("Error", "Sectionname: " + GetName() + " mask is zero\n Assign a value greater than zero");
        SetSelectedNumber(0);
        return;
    }
    int byte = image.at(m_config.pos);
    // An ignore bit is dropped only while no higher bit of the byte is set.
    if (byte < 2 * m_ignore) {
        byte &= ~m_ignore;
    }
    SetSelectedNumber((byte & m_mask) >> std::countr_zero(m_mask));
}

void BitItem::Code(MemoryImage& image)
{
    const int selected = GetSelectedItemNr();
    if (m_mask == 0 || selected < 0) {
        return;
    }
    const int shift = std::countr_zero(m_mask);
    if (selected > m_mask >> shift) {
        ShowError("error", "itemnumber bigger than mask");
        return;
    }
    std::uint8_t& byte = image.at(m_config.pos);
    byte = static_cast<std::uint8_t>((byte & ~m_mask) | (selected << shift & m_mask));
}

} // namespace novram
