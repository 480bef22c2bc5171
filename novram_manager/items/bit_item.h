#pragma once

#include "novram_manager/items/item.h"

#include <limits>
#include <vector>

namespace novram {

/// Asks AddEntry for the smallest free number.
inline constexpr int AutoNumber = std::numeric_limits<int>::min();
inline constexpr int kLargestEntryNumber = 255;

/// The factor of an entry for which the configuration gave none.
inline constexpr std::string_view kNoFactor = "NO_FACTOR";

/// What GetNextItem gives. Clients see these numbers.
enum NextItemResult : int {
    kNextItemFound = 0,
    kNextItemNone = -1,
    kNextItemRefersToValue = -2, ///< The entry's text names a parameter that is not a selection.
};

struct SelectEntry {
    int number;
    std::string text;
    std::string factor;
};

/// A selection: a bit field in the byte at `pos`, whose value picks one of a list of entries.
class BitItem final : public Item {
public:
    using Item::Item;

    void ResetValue() override;
    void SetMask(std::uint8_t mask) { m_mask = mask; }
    void SetIgnore(std::uint8_t ignore) { m_ignore = ignore; }

    /// An entry numbered automatically becomes the edit entry, which stands for every field value
    /// that has no entry of its own.
    void AddEntry(int number, std::string_view text, std::string_view factor);
    void SetEditNumber(int number) { m_editNumber = number; }
    int GetEditNumber() const { return m_editNumber; }
    int GetNumberOfItems() const { return static_cast<int>(m_entries.size()); }

    /// Falls back on the edit entry; without one, leaves the outputs as they are.
    void GetEntry(int number, std::string& text, std::string& factor) const;

    void SetBeginItems() { m_cursor = 0; }
    NextItemResult GetNextItem(int& nr, std::string& text, std::string& factor);

    void SetSelectedNumber(int number);
    /// -1 without entries. When nothing is selected, selects the first entry and rewinds the cursor.
    int GetSelectedItemNr();

    void Code(MemoryImage& image) override;

private:
    void DecodeValue(const MemoryImage& image) override;
    const SelectEntry* FindEntry(int number) const;
    int SmallestFreeNumber() const;

    std::uint8_t m_mask = 0;
    std::uint8_t m_ignore = 0;
    int m_editNumber = -1;
    int m_selectedNumber = -1;
    std::vector<SelectEntry> m_entries;
    std::size_t m_cursor = 0;
};

} // namespace novram
