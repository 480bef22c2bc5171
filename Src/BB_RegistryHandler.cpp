#include "Src/BB_RegistryHandler.h"

#include "Src/BB_Exception.h"

#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr DWORD kLongestValue = 255;

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

Key OpenKey(HKEY root, const std::string& path, REGSAM access)
{
    HKEY key = nullptr;
    return Key(RegOpenKeyExA(root, path.c_str(), 0, access, &key) == ERROR_SUCCESS ? key : nullptr);
}

struct Value {
    DWORD type = REG_NONE;
    std::string data;
};

std::optional<Value> QueryValue(HKEY root, const std::string& path, const char* name)
{
    const Key key = OpenKey(root, path, KEY_QUERY_VALUE);
    Value value{.data = std::string(kLongestValue, '\0')};
    DWORD size = kLongestValue;
    if (!key || RegQueryValueExA(key.get(), name, nullptr, &value.type,
                                 reinterpret_cast<BYTE*>(value.data.data()), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.data.resize(size);
    return value;
}

} // namespace

void BB_RegistryHandler::SetRoot(int root)
{
    if (root == ROOT_LOCAL_MACHINE) {
        m_root = HKEY_LOCAL_MACHINE;
    } else if (root == ROOT_CURRENT_USER) {
        m_root = HKEY_CURRENT_USER;
    }
}

void BB_RegistryHandler::CreateKey(const std::string& path) const
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(m_root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        BB_THROW(BB_CODE_REGISTRY, "Failed to create registry key (%s).", path.c_str());
    }
    RegCloseKey(key);
}

bool BB_RegistryHandler::ValueExists(const char* name) const
{
    return QueryValue(m_root, m_keyPath, name).has_value();
}

DWORD BB_RegistryHandler::ReadDword(const char* name) const
{
    const std::string data = Read(name, REG_DWORD);
    DWORD value = 0;
    std::memcpy(&value, data.data(), std::min(data.size(), sizeof value));
    return value;
}

std::string BB_RegistryHandler::ReadString(const char* name) const
{
    const std::string data = Read(name, REG_SZ);
    return data.substr(0, data.find('\0'));
}

void BB_RegistryHandler::WriteDword(const char* name, DWORD value) const
{
    Write(name, REG_DWORD, &value, sizeof value);
}

void BB_RegistryHandler::WriteString(const char* name, const std::string& value) const
{
    Write(name, REG_SZ, value.c_str(), value.size() + 1);
}

void BB_RegistryHandler::DeleteValue(const char* name) const
{
    const Key key = OpenKey(m_root, m_keyPath, KEY_SET_VALUE);
    if (!key || RegDeleteValueA(key.get(), name) != ERROR_SUCCESS) {
        BB_THROW(BB_CODE_REGISTRY, "Failed to delete registry value from key (%s).", m_keyPath.c_str());
    }
}

std::string BB_RegistryHandler::Read(const char* name, DWORD expectedType) const
{
    const std::optional<Value> value = QueryValue(m_root, m_keyPath, name);
    if (!value) {
        BB_THROW(BB_CODE_REGISTRY, "Failed to queuery registry key (%s).", m_keyPath.c_str());
    }
    if (value->type != expectedType) {
        BB_THROW(BB_CODE_REGISTRY, "Key does not exist.");
    }
    return value->data;
}

void BB_RegistryHandler::Write(const char* name, DWORD type, const void* data, DWORD size) const
{
    const Key key = OpenKey(m_root, m_keyPath, KEY_SET_VALUE);
    if (!key ||
        RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS) {
        BB_THROW(BB_CODE_REGISTRY, "Failed to write to registry key (%s).", m_keyPath.c_str());
    }
}
