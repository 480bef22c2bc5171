#pragma once

#include <windows.h>

#include <string>

/// Reads and writes the values of one registry key, which no value operation creates. It holds no
/// handle between calls. Every failure throws a BB_Exception, except in ValueExists.
class BB_RegistryHandler {
public:
    enum Root : int { ROOT_LOCAL_MACHINE = 0, ROOT_CURRENT_USER = 1 };

    /// Any other number leaves the root as it was.
    void SetRoot(int root);
    void SetKey(const std::string& path) { m_keyPath = path; }

    /// Does not select the key.
    void CreateKey(const std::string& path) const;

    /// Data of more than 255 bytes cannot be read, and counts as missing.
    bool ValueExists(const char* name) const;
    DWORD ReadDword(const char* name) const;
    std::string ReadString(const char* name) const;

    void WriteDword(const char* name, DWORD value) const;
    void WriteString(const char* name, const std::string& value) const;
    void DeleteValue(const char* name) const;

private:
    std::string Read(const char* name, DWORD expectedType) const;
    void Write(const char* name, DWORD type, const void* data, DWORD size) const;

    HKEY m_root = nullptr;
    std::string m_keyPath;
};
