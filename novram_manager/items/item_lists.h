#pragma once

#include "novram_manager/items/bit_item.h"
#include "novram_manager/items/value_items.h"

#include <memory>
#include <span>

namespace novram {

/// The items of one value type, in the order of their name table. Names are compared byte for byte.
class ItemList {
public:
    /// Null when the list does not hold the name.
    Item* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }

    void ResetConfigs();
    void ResetValues();

    /// Both pass over the items that are not enabled.
    void DecodeAll(const MemoryImage& image);
    void CodeAll(MemoryImage& image);

    static void ReportNotSupported(const std::string& name);

protected:
    void AddItem(std::unique_ptr<Item> item) { m_items.push_back(std::move(item)); }

private:
    std::vector<std::unique_ptr<Item>> m_items;
};

/// For a name that the list does not hold, the typed lists' getters write a report line and give a
/// value that stands for "none"; their setters give false.
template <class ItemType>
class TypedList : public ItemList {
public:
    ItemType* Find(std::string_view name) const { return static_cast<ItemType*>(ItemList::Find(name)); }

protected:
    explicit TypedList(std::span<const std::string_view> names)
    {
        for (const std::string_view name : names) {
            AddItem(std::make_unique<ItemType>(name));
        }
    }

    ItemType* FindOrReport(const std::string& name) const
    {
        ItemType* item = Find(name);
        if (item == nullptr) {
            ReportNotSupported(name);
        }
        return item;
    }
};

class IntList : public TypedList<IntItem> {
public:
    static constexpr int kNotFound = std::numeric_limits<int>::min();

    IntList();
    int GetInt(const std::string& name) const;
    /// The one setter that also reports.
    bool SetInt(const std::string& name, int value);
};

class FloatList : public TypedList<FloatItem> {
public:
    static constexpr float kNotFound = std::numeric_limits<float>::min();

    FloatList();
    float GetFloat(const std::string& name) const;
    bool SetFloat(const std::string& name, float value);
};

class StringList : public TypedList<StringItem> {
public:
    StringList();
    std::string GetString(const std::string& name) const;
    bool SetString(const std::string& name, std::string_view value);
};

class BcdList : public TypedList<BcdItem> {
public:
    BcdList();
    std::string GetBcdString(const std::string& name) const;
    bool SetBcdString(const std::string& name, std::string_view digits);
};

class BitList : public TypedList<BitItem> {
public:
    static constexpr int kNotFound = -1;

    BitList();
    int GetNumberOfItems(const std::string& name) const;
    int GetEditNumber(const std::string& name) const;
    int GetSelectedItemNr(const std::string& name);
    bool SetSelectedNumber(const std::string& name, int number);

    /// Neither of these reports.
    void SetBeginItems(const std::string& name);
    void GetEntry(const std::string& name, int number, std::string& text, std::string& factor) const;

    /// The next entry. Where its text names another selection in square brackets, that one's selected
    /// entry gives the text for the bracket, and the factor. Any other name is the caller's to resolve.
    NextItemResult GetNextItem(const std::string& name, int& nr, std::string& text, std::string& factor);
};

} // namespace novram
