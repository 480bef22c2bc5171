#pragma once

#include "novram_manager/config/ini_file.h"
#include "novram_manager/items/item_lists.h"

namespace novram {

/// All parameters of one manager, and the loading of the file that places and describes them.
class NovramConfig {
public:
    /// Empties both trace files.
    NovramConfig();

    void SetDrive(std::string_view drive) { m_iniFile.SetDrive(drive); }
    void SetPathConfig(std::string_view path) { m_iniFile.SetPath(path); }
    bool SetConfigfile(std::string_view fileName) { return m_iniFile.SetConfigfile(fileName); }

    /// Resets every item and applies the file. An error in the file costs only its section, key or value.
    void Load();

    void DecodeAll(const MemoryImage& image);
    void CodeAll(MemoryImage& image);
    void CodeOne(const std::string& name, MemoryImage& image);

    bool IsKnownName(std::string_view name) const { return Find(name) != nullptr; }

    /// For a name that is no parameter, these write a report line and give false, -1, an unchanged
    /// range and an empty tip.
    bool IsEnabled(const std::string& name) const;
    int GetPosition(const std::string& name) const;
    void GetRange(const std::string& name, int& begin, int& end) const;
    std::string GetTip(const std::string& name) const;

    BitList bitList;
    IntList intList;
    FloatList floatList;
    StringList stringList;
    BcdList bcdList;

private:
    Item* Find(std::string_view name) const;
    const Item* FindOrReport(const std::string& name) const;

    std::vector<Item*> ParseSectionNames() const;
    std::vector<std::string> ParseSectionKeys(const Item& item) const;
    void ParseSectionValues(Item& item, const std::vector<std::string>& keys);
    static bool IsValidFactor(std::string_view factor);
    static void ParseEntry(BitItem& item, const std::string& key, const std::string& value);

    IniFile m_iniFile;
    /// In the order of coding and decoding.
    const std::array<ItemList*, 5> m_listViews{&bitList, &intList, &floatList, &stringList, &bcdList};
};

} // namespace novram
