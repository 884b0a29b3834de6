#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rsdp {

// A sequence of numbers that usually count up by one, such as the addresses
// of the words of a file that lists every word, or the lines they are on.
// While they do, it holds only the first and the count; from the first one
// that does not, it holds them all.
template <typename T>
class CountingSequence {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T operator[](std::size_t index) const
    {
        return m_values.empty() ? T(m_first + T(index)) : m_values[index];
    }
    T back() const { return (*this)[m_size - 1]; }

    void push_back(T value)
    {
        // Inline while the numbers count up; the rest out of the way.
        if (m_size != 0 && m_values.empty() && value == T(m_first + T(m_size)))
            ++m_size;
        else
            pushOther(value);
    }
    // `count` numbers counting up from `first`.
    void push_run(T first, std::size_t count)
    {
        if (count == 0)
            return;
        if (m_size != 0 && m_values.empty() && first == T(m_first + T(m_size))) {
            m_size += count;
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            push_back(T(first + T(i)));
    }
    void pop_back()
    {
        --m_size;
        if (!m_values.empty())
            m_values.pop_back();
    }
    // Room for `count` numbers once they are held one by one.
    void reserve(std::size_t count) { m_reserve = count; }
    void shrink_to_fit() { m_values.shrink_to_fit(); }
    void clear()
    {
        m_size = 0;
        m_values = std::vector<T>();
    }

private:
    // The first number, or one that does not count up, or any once they are
    // held one by one.
    [[gnu::noinline]] void pushOther(T value)
    {
        if (m_values.empty()) {
            if (m_size == 0) {
                m_first = value;
                ++m_size;
                return;
            }
            spell();
        }
        m_values.push_back(value);
        ++m_size;
    }
    // From counting to holding every number.
    void spell()
    {
        m_values.reserve(std::max(m_reserve, 2 * m_size + 16));
        for (std::size_t i = 0; i < m_size; ++i)
            m_values.push_back(T(m_first + T(i)));
    }

    T m_first = T();
    std::size_t m_size = 0;
    std::size_t m_reserve = 0;
    std::vector<T> m_values; // empty while the numbers count up by one
};

} // namespace rsdp
