#pragma once

#include <array>
#include <string>

/// The two files between which the log alternates.
struct BB_LogFiles {
    std::string directory;
    std::array<std::string, 2> names;

    /// "logs\a.txt" gives a_A.txt and a_B.txt in logs; a name without an extension ends in the letter.
    static BB_LogFiles FromSetting(const std::string& logFileName);

    /// In the current directory. The extension includes its dot.
    static BB_LogFiles FromParts(const std::string& baseName, const std::string& extension);

    /// Whatever is missing or in use is passed over.
    void Remove() const;
};
