#pragma once

#include "Src/BB_ThreadSafe.h"

/// An object that deletes itself when its last reference is released.
class BB_RefCount {
public:
    virtual ~BB_RefCount() = default;

    void AddRef();
    void Release();

    /// Takes a reference unless the last one has gone and the object is being deleted.
    bool AddRefIfAlive();

private:
    int m_count = 0;
    BB_ThreadSafe m_countMutex;
};
