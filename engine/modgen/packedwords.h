#pragma once

#include "modgen/countingsequence.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rsdp {

// Words of one width at ascending addresses, packed: each word is
// limbsPerWord() 64-bit limbs, least significant limb first, in one buffer for
// all words; bits at and above the width are 0. Holding a million words
// takes two allocations, not one per word or per bit.
class PackedWords {
public:
    // One word, as a view into the buffer; valid until the words change.
    struct Word {
        std::uint64_t address = 0;
        const std::uint64_t* limbs = nullptr;
        int limbCount = 0;

        bool bit(std::int64_t index) const
        {
            const std::int64_t limb = index / 64;
            return index >= 0 && limb < limbCount && ((limbs[limb] >> (index % 64)) & 1u) != 0;
        }
        // The bits up to the highest 1: 0 for a word of 0.
        std::int64_t bitLength() const;
        bool isZero() const { return bitLength() == 0; }
    };

    PackedWords() = default;
    explicit PackedWords(std::int64_t width);

    std::int64_t width() const { return m_width; }
    int limbsPerWord() const { return m_limbsPerWord; }
    std::size_t size() const { return m_addresses.size(); }
    bool empty() const { return m_addresses.empty(); }

    std::uint64_t address(std::size_t index) const { return m_addresses[index]; }
    const std::uint64_t* limbs(std::size_t index) const
    {
        return m_limbs.data() + index * std::size_t(m_limbsPerWord);
    }
    Word operator[](std::size_t index) const
    {
        return {m_addresses[index], limbs(index), m_limbsPerWord};
    }

    // A new word of 0 at `address`, last; its limbs, to be filled in, stay
    // valid until the next change of the words.
    std::uint64_t* append(std::uint64_t address)
    {
        m_addresses.push_back(address);
        for (int limb = 0; limb < m_limbsPerWord; ++limb)
            m_limbs.push_back(0);
        return m_limbs.data() + m_limbs.size() - std::size_t(m_limbsPerWord);
    }
    // A word whose value `low` fits its first limb.
    void append(std::uint64_t address, std::uint64_t low) { appendRun(address, &low, 1); }
    // `count` words at the addresses from `first` on, each given by its
    // first limb in `lows`.
    void appendRun(std::uint64_t first, const std::uint64_t* lows, std::size_t count)
    {
        m_addresses.push_run(first, count);
        if (m_limbsPerWord == 1) {
            m_limbs.insert(m_limbs.end(), lows, lows + count);
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            m_limbs.push_back(lows[i]);
            for (int limb = 1; limb < m_limbsPerWord; ++limb)
                m_limbs.push_back(0);
        }
    }
    // A word given as `limbCount` limbs; limbs beyond limbsPerWord() are dropped.
    void append(std::uint64_t address, const std::uint64_t* limbs, std::size_t limbCount);
    // Drops the last word.
    void removeLast();
    void reserve(std::size_t words);
    // Gives memory that growth left unused back when it is much more than
    // the words hold.
    void trim();
    void clear();

private:
    std::int64_t m_width = 0;
    int m_limbsPerWord = 0;
    CountingSequence<std::uint64_t> m_addresses; // two numbers when every address is given
    std::vector<std::uint64_t> m_limbs;
};

// The 64-bit limbs that `bits` bits take.
inline int limbsFor(std::int64_t bits) { return int((bits + 63) / 64); }

// Bits [first, first + count) of `limbs` (limbCount of them, bits beyond
// are 0), with count <= 64.
std::uint64_t bitField(const std::uint64_t* limbs, int limbCount, std::int64_t first, int count);

// ORs `value` into the bits from `at` of `limbs` (limbCount of them); bits
// beyond the last limb are dropped.
void depositBits(std::uint64_t* limbs, std::size_t limbCount, std::int64_t at,
                 std::uint64_t value);

} // namespace rsdp
