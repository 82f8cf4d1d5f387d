// Owns one reference to a COM object and releases it when it goes.
#pragma once

#include <unknwn.h>

#include <utility>

template <typename Interface>
class ComRef
{
public:
    ComRef() = default;
    ComRef (const ComRef& other) : object (other.object) { if (object != nullptr) object->AddRef(); }
    ComRef (ComRef&& other) noexcept : object (std::exchange (other.object, nullptr)) {}
    ComRef& operator= (ComRef other) noexcept { std::swap (object, other.object); return *this; }
    ~ComRef() { reset(); }

    void reset() { if (auto* o = std::exchange (object, nullptr)) o->Release(); }

    // For a call that hands out a reference: the old one is released first.
    Interface** put() { reset(); return &object; }
    void** putVoid() { return reinterpret_cast<void**> (put()); }

    Interface* get() const { return object; }
    Interface* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    Interface* object = nullptr;
};
