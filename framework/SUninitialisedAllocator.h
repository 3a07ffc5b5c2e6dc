#pragma once

#include <memory>
#include <new>
#include <utility>

// Leaves new elements as they are, for containers whose every element is written right after
// they grow: zero-filling them first would only cost a pass over large blocks.
template <class T>
struct SUninitialisedAllocator : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        using other = SUninitialisedAllocator<U>;
    };
    SUninitialisedAllocator() = default;
    template <class U>
    SUninitialisedAllocator(const SUninitialisedAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... TArgs>
    void construct(U* p, TArgs&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<TArgs>(args)...);
    }
};
