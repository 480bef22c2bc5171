#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct BB_FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using BB_File = std::unique_ptr<std::FILE, BB_FileCloser>;

/// Writes lines to one text file and flushes each. It never reports a failure: a file that cannot be
/// opened or written receives nothing. The user serialises the calls.
class BB_FileHandler {
public:
    /// Both count from the next open. SetDirectory creates the directory's last level.
    void SetDirectory(const std::string& directory);
    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    std::string GetFileName() const { return m_fileName; }

    static std::string JoinPath(const std::string& directory, const std::string& fileName);

    /// Appends, and lets others read. The byte count starts at 0 whatever the file holds.
    void Open();
    /// Empties the file, and lets nobody else open it.
    void OpenTruncated();
    void Close() { m_stream.reset(); }

    /// Opens the file if need be. The text is counted as one line with its carriage return.
    void Write(const char* text);
    bool Exceeds(std::uint32_t limit) const { return m_byteCount > limit; }

    /// 0 while anybody, this handler included, has the file open for writing.
    int FileSize() const;

private:
    BB_File OpenFile(const char* mode, int sharing) const;

    BB_File m_stream;
    std::uint32_t m_byteCount = 0;
    std::string m_directory = ".";
    std::string m_fileName;
};
