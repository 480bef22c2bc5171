#pragma once

#include "Src/BB_ThreadSafe.h"

#include <utility>

template <class T>
class BB_Singleton;

/// Holds one reference to a BB_RefCount object.
template <class T>
class BB_SmartPointer {
public:
    explicit BB_SmartPointer(T* object = nullptr) : m_object(Referenced(object)) {}
    BB_SmartPointer(const BB_SmartPointer& other) : BB_SmartPointer(other.Get()) {}
    BB_SmartPointer& operator=(const BB_SmartPointer&) = delete;
    ~BB_SmartPointer() { *this = nullptr; }

    /// Takes the new reference before dropping the old one, so assigning the same object is harmless.
    BB_SmartPointer& operator=(T* object)
    {
        const BB_Guard guard(m_mutex);
        if (T* old = std::exchange(m_object, Referenced(object))) {
            old->Release();
        }
        return *this;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }

private:
    friend class BB_Singleton<T>;

    static T* Referenced(T* object)
    {
        if (object != nullptr) {
            object->AddRef();
        }
        return object;
    }

    T* m_object;
    BB_ThreadSafe m_mutex;
};
