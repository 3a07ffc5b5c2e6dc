#pragma once

#include <atomic>
#include <memory>

// A value that copies share until one of them is changed: for big records that are copied far
// more often than edited. Reads go through * and ->; a change goes through Edit, which first makes
// this copy's value its own. Like any change, Edit must not run while another thread reads one of
// the copies.
template <typename T>
class TCopyOnWrite
{
public:
    TCopyOnWrite() : m_pValue(std::make_shared<T>()) {}
    TCopyOnWrite(const T& value) : m_pValue(std::make_shared<T>(value)) {}
    // Copies share; there is no move, which would leave an empty holder behind.
    TCopyOnWrite(const TCopyOnWrite& other) = default;
    TCopyOnWrite& operator=(const TCopyOnWrite& other) = default;
    TCopyOnWrite& operator=(const T& value)
    {
        if (m_pValue.use_count() != 1)
            m_pValue = std::make_shared<T>(value);
        else
            *m_pValue = value;
        return *this;
    }

    const T& operator*() const { return *m_pValue; }
    const T* operator->() const { return m_pValue.get(); }

    T& Edit()
    {
        if (m_pValue.use_count() != 1)
            m_pValue = std::make_shared<T>(*m_pValue);
        else
            // The last other holder may have let go on another thread: its reads come first.
            std::atomic_thread_fence(std::memory_order_acquire);
        return *m_pValue;
    }

    bool IsSharedWith(const TCopyOnWrite& other) const { return m_pValue == other.m_pValue; }

private:
    std::shared_ptr<T> m_pValue;
};
