#pragma once

#include <windows.h>

#include <oleauto.h>

#include <memory>
#include <utility>

namespace com {

/// Owns one reference to an interface.
template <class Interface>
class Ptr {
public:
    Ptr() = default;
    Ptr(Ptr&& other) noexcept : m_pointer(other.Detach()) {}
    Ptr& operator=(Ptr&& other) noexcept
    {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }
    ~Ptr() { Reset(); }

    /// Takes a reference of its own to the object.
    static Ptr Share(Interface* object)
    {
        Ptr shared;
        object->AddRef();
        shared.m_pointer = object;
        return shared;
    }

    Interface* Get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    Interface* Detach() { return std::exchange(m_pointer, nullptr); }

    void Reset()
    {
        if (Interface* held = Detach()) {
            held->Release();
        }
    }

    /// For out-parameters that hand over a reference.
    Interface** Put()
    {
        Reset();
        return &m_pointer;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

private:
    Interface* m_pointer = nullptr;
};

struct BstrDeleter {
    void operator()(BSTR text) const { SysFreeString(text); }
};
using Bstr = std::unique_ptr<OLECHAR, BstrDeleter>;

/// A VARIANT that starts empty and frees what it holds.
class Variant : public VARIANT {
public:
    Variant() : VARIANT{} {}
    Variant(Variant&& other) noexcept : VARIANT(other.Detach()) {}
    Variant& operator=(Variant&&) = delete;
    ~Variant() { VariantClear(this); }

    /// Hands the value, and the duty to free it, to the caller.
    VARIANT Detach() { return std::exchange(static_cast<VARIANT&>(*this), VARIANT{}); }
};

} // namespace com
