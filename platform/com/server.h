#pragma once

#include "platform/com/object.h"

#include <memory>
#include <span>

namespace com {

/// One creatable class: how to make it, and what the registry says about it.
struct ClassEntry {
    const CLSID& clsid;
    std::unique_ptr<ObjectRoot> (*create)();
    const wchar_t* progId;
    const wchar_t* versionIndependentProgId;
    const wchar_t* friendlyName;
    const wchar_t* threadingModel;
};

template <class Class>
std::unique_ptr<ObjectRoot> Create()
{
    return std::make_unique<Class>();
}

/// An in-process server: all that the four COM exports of its DLL need to know.
struct Server {
    const GUID& typeLibrary;
    std::span<const ClassEntry> classes;
    /// With a name, the type library's GUID is also registered as the AppID of "<name>.DLL".
    const wchar_t* appName = nullptr;
};

/// Each DLL defines its own.
extern const Server thisServer;

} // namespace com
