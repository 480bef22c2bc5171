#pragma once

#include "Src/BB_RefCount.h"
#include "Src/BB_SmartPointer.h"

#include <atomic>

/// Shares one object of the derived class T across the process. A permanent reference keeps it alive
/// between uses; once that and all others have gone, the next GetInstance makes a new one.
template <class T>
class BB_Singleton : public BB_RefCount {
public:
    static BB_SmartPointer<T> GetInstance()
    {
        BB_SmartPointer<T> instance;
        const BB_Guard guard(s_Instance.m_mutex);
        // An object that is being deleted stays in the holder until its destructor gets this mutex.
        if (s_Instance.m_object != nullptr && s_Instance.m_object->AddRefIfAlive()) {
            instance.m_object = s_Instance.m_object;
        } else {
            instance = new T;
            s_Instance.m_object = BB_SmartPointer<T>::Referenced(instance.Get());
        }
        return instance;
    }

    /// Lets the object go with its last user. Safe at any moment; only the first call has an effect.
    void ReleasePermanentReference()
    {
        if (m_hasPermanentReference.exchange(false)) {
            Release();
        }
    }

protected:
    BB_Singleton() = default;

    ~BB_Singleton() override
    {
        const BB_Guard guard(s_Instance.m_mutex);
        if (s_Instance.m_object == this) {
            s_Instance.m_object = nullptr;
        }
    }

private:
    static inline BB_SmartPointer<T> s_Instance;

    std::atomic<bool> m_hasPermanentReference = true;
};
