#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace support {

using Bytes = std::vector<std::uint8_t>;

/// Between bytes and the form "0A FF".
Bytes FromHex(const std::string& text);
std::string Hex(std::span<const std::uint8_t> bytes);

/// Byte for byte; a file that cannot be read is empty.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);

/// Split at CR LF, which is dropped.
std::vector<std::string> Lines(const std::string& text);

/// Windows paths of files in the source tree and in build/dist.
std::string SourceFile(const std::string& relativePath);
std::string DistFile(const std::string& name);

/// Polls until the condition holds; false when it still does not after a generous time.
bool Eventually(const std::function<bool()>& condition);

struct ProgramResult {
    unsigned long exitCode;
    std::string output;
};
ProgramResult RunProgram(std::string commandLine);

} // namespace support
