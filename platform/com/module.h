#pragma once

#include "platform/com/owners.h"

#include <string>

// The DLL that this code is linked into.
namespace com {

void LockModule();
void UnlockModule();
bool IsModuleLocked();

/// Keeps the DLL loaded for as long as its owner lives.
class ModuleLock {
public:
    ModuleLock() { LockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
    ~ModuleLock() { UnlockModule(); }
};

std::wstring ModulePath();

/// Read from the DLL's own resource, so objects work whether or not the library is registered.
Ptr<ITypeLib> LoadTypeLibrary();
Ptr<ITypeInfo> LoadTypeInfo(const GUID& type);

} // namespace com
