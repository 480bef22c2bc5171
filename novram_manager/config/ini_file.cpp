#include "novram_manager/config/ini_file.h"

#include <windows.h>

#include <array>
#include <cstdio>

namespace novram {
namespace {

constexpr const char* ProfileDefaultText = "Bogus Value: Get didn't work";

/// Zeroed for every read and two bytes longer than the API is told, so that it always ends like a
/// list: the API closes its default text with one NUL only.
using ProfileBuffer = std::array<char, ProfileBufferSize + 2>;

ProfileBuffer Read(const std::string& path, const char* section, const char* key)
{
    ProfileBuffer buffer{};
    if (!path.empty()) {
        GetPrivateProfileStringA(section, key, ProfileDefaultText, buffer.data(), ProfileBufferSize,
                                 path.c_str());
    }
    return buffer;
}

std::vector<std::string> SplitList(const ProfileBuffer& buffer)
{
    std::vector<std::string> names;
    for (const char* name = buffer.data(); *name != '\0'; name += names.back().size() + 1) {
        names.emplace_back(name);
    }
    return names;
}

} // namespace

bool IniFile::SetConfigfile(std::string_view fileName)
{
    const bool pathHasDrive = m_path.size() >= 2 && m_path[1] == ':';
    m_fullPath = pathHasDrive ? m_path : m_drive + m_path;
    if (!m_path.ends_with('\\')) {
        m_fullPath += '\\';
    }
    m_fullPath += fileName;

    // A path that was cut to fit could name another file.
    if (m_fullPath.size() >= MAX_PATH) {
        m_fullPath.clear();
        return false;
    }

    std::FILE* file = std::fopen(m_fullPath.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

std::vector<std::string> IniFile::ReadSectionNames() const
{
    return SplitList(Read(m_fullPath, nullptr, nullptr));
}

std::vector<std::string> IniFile::ReadKeyNames(const std::string& section) const
{
    return SplitList(Read(m_fullPath, section.c_str(), nullptr));
}

std::string IniFile::ReadValue(const std::string& section, const std::string& key) const
{
    return Read(m_fullPath, section.c_str(), key.c_str()).data();
}

} // namespace novram
