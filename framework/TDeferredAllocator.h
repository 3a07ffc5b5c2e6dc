#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Stands for an element that its array's owner constructs in place later.
struct SConstructLater
{
};

// std::allocator, except that an element emplaced from SConstructLater is left unconstructed. A
// large array can then be sized on one thread and each element built where it is filled, so its
// pages are first touched there, side by side and only as they fill, not all up front.
template <class T>
struct TDeferredAllocator
{
    using value_type = T;

    TDeferredAllocator() = default;
    template <class U>
    TDeferredAllocator(const TDeferredAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }

    template <class U, class... TArgs>
    void construct(U* p, TArgs&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<TArgs>(args)...);
    }
    template <class U>
    void construct(U*, SConstructLater) noexcept
    {
    }

    template <class U>
    bool operator==(const TDeferredAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Grows aList to uSize elements that its owner builds in place later, each where it is first
// filled: the pages past the old end are not touched here.
template <class T>
void GrowUnconstructed(std::vector<T, TDeferredAllocator<T>>& aList, std::size_t uSize)
{
    aList.reserve(uSize);
    while (aList.size() < uSize)
        aList.emplace_back(SConstructLater());
}
