#pragma once

#include <atomic>

// Lowers or raises a value shared between threads to v when v is beyond it; TAtomic is a
// std::atomic or a std::atomic_ref. Relaxed: callers read the result after their threads join.
template <class TAtomic, class T>
void AtomicLowerTo(TAtomic& target, T value)
{
    T current = target.load(std::memory_order_relaxed);
    while (value < current && !target.compare_exchange_weak(current, value, std::memory_order_relaxed))
    {
    }
}

template <class TAtomic, class T>
void AtomicRaiseTo(TAtomic& target, T value)
{
    T current = target.load(std::memory_order_relaxed);
    while (current < value && !target.compare_exchange_weak(current, value, std::memory_order_relaxed))
    {
    }
}
