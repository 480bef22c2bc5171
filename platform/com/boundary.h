#pragma once

#include <windows.h>

#include <exception>
#include <new>

namespace com {

/// A failure that reaches the client as the given HRESULT.
class Error : public std::exception {
public:
    explicit Error(HRESULT code) : m_code(code) {}

    HRESULT Code() const { return m_code; }
    const char* what() const noexcept override { return "COM failure"; }

private:
    HRESULT m_code;
};

inline void Check(HRESULT result)
{
    if (FAILED(result)) {
        throw Error(result);
    }
}

/// The object behind a pointer that a client passed; E_POINTER when there is none.
template <class T>
T& Required(T* pointer)
{
    if (pointer == nullptr) {
        throw Error(E_POINTER);
    }
    return *pointer;
}

/// Runs the body of a function that COM calls. This is where every exception ends.
template <class Body>
HRESULT Boundary(Body&& body) noexcept
{
    try {
        body();
        return S_OK;
    } catch (const Error& error) {
        return error.Code();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace com
