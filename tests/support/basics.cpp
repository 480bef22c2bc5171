/*
 * Gives the tests hex text, whole-file access, Windows paths, polling and child processes. Paths
 * that the build sets as SOURCE_DIR and DIST_DIR are Unix paths, and WindowsPath turns them into
 * paths on drive Z:. RunProgram collects a child's output in a file in the current directory and
 * gets it back through ReadFile, so that directory must be writable and two runs in it must not
 * overlap.
 */
#include "tests/support/basics.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {
namespace {

// "/src/a.txt" becomes "Z:\src\a.txt"; Wine shows the Unix root as drive Z: by default.
std::string WindowsPath(const std::string& unixPath)
{
    return std::filesystem::path("Z:" + unixPath).make_preferred().string();
}

} // namespace

Bytes FromHex(const std::string& text)
{
    Bytes bytes;
    std::istringstream stream(text);
    // Ends without an error at the first word that is not a hex number.
    for (unsigned byte = 0; stream >> std::hex >> byte;) {
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

std::string Hex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        std::array<char, 4> digits{};
        // Only the first byte finds `text` empty and so gets no space before it. Four characters
        // hold the space, two digits and the terminator.
        std::snprintf(digits.data(), digits.size(), text.empty() ? "%02X" : " %02X", byte);
        text += digits.data();
    }
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::string& path, const std::string& content)
{
    // A file that does not open makes the insertion fail too, so one test covers both.
    if (!(std::ofstream(path, std::ios::binary) << content)) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool FileExists(const std::string& path)
{
    // A directory counts as existing too.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // Steps over the last line and its two-character ending, so "a\r\nb\r\n" gives "a" and "b"
    // with no empty line after them. Without a further CR LF the count is larger than what is
    // left, and substr takes the rest.
    for (std::size_t start = 0; start < text.size(); start += lines.back().size() + 2) {
        lines.push_back(text.substr(start, text.find("\r\n", start) - start));
    }
    return lines;
}

std::string SourceFile(const std::string& relativePath)
{
    return WindowsPath(SOURCE_DIR "/" + relativePath);
}

std::string DistFile(const std::string& name)
{
    return WindowsPath(DIST_DIR "/" + name);
}

bool Eventually(const std::function<bool()>& condition)
{
    const ULONGLONG deadline = GetTickCount64() + 20'000;
    // The condition is checked before the clock, so it runs at least once, and success after the
    // deadline still counts.
    while (!condition()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

// Takes the command line by value because CreateProcessA wants a buffer it may write to.
ProgramResult RunProgram(std::string commandLine)
{
    constexpr const char* kOutputFile = "program-output.txt";
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput =
        CreateFileA(kOutputFile, GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0, nullptr);
    startup.hStdError = startup.hStdOutput;

    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                                        nullptr, nullptr, &startup, &process);
    // The child has inherited its own handle, so this one can go at once, also when the start
    // failed.
    CloseHandle(startup.hStdOutput);
    if (!started) {
        throw std::runtime_error("cannot start " + commandLine);
    }

    // A child that hangs for two minutes is ended with a nonzero exit code, which callers that
    // compare with 0 take as a failure.
    if (WaitForSingleObject(process.hProcess, 120'000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, WAIT_TIMEOUT);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {exitCode, ReadFile(kOutputFile)};
}

} // namespace support
