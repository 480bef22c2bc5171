#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace novram {

/// Bounds every read, terminators included: a value, a section's key names, the section names.
inline constexpr std::size_t ProfileBufferSize = 6000;

/// Locates the configuration file and reads it through the Windows profile API, whose rules for
/// comments, quotes, blanks and letter case therefore apply.
class IniFile {
public:
    /// Both take effect at the next SetConfigfile. A path with its own drive letter overrules the drive.
    void SetDrive(std::string_view drive) { m_drive = drive; }
    void SetPath(std::string_view path) { m_path = path; }

    /// Composes the full path and tells whether that file can be opened for reading.
    bool SetConfigfile(std::string_view fileName);

    /// Names come in file order.
    std::vector<std::string> ReadSectionNames() const;
    std::vector<std::string> ReadKeyNames(const std::string& section) const;
    std::string ReadValue(const std::string& section, const std::string& key) const;

private:
    std::string m_drive;
    std::string m_path;
    std::string m_fullPath; ///< Empty while there is no file to read.
};

} // namespace novram
