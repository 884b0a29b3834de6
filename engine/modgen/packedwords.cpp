/*
 * Keeps two parallel stores in step, one address and a fixed number of limbs per word, and moves
 * fields of up to 64 bits in and out of limb arrays.
 */
#include "modgen/packedwords.h"

#include <algorithm>

namespace rsdp {

std::int64_t PackedWords::Word::bitLength() const
{
    // The highest limb that is not 0 decides: limbs {0, 5} give 64 + 3 = 67.
    for (int limb = limbCount - 1; limb >= 0; --limb) {
        std::uint64_t value = limbs[limb];
        if (value == 0)
            continue;
        int length = 0;
        for (; value != 0; value >>= 1)
            ++length;
        return std::int64_t(limb) * 64 + length;
    }
    return 0;
}

PackedWords::PackedWords(std::int64_t width) : m_width(width), m_limbsPerWord(limbsFor(width)) {}

void PackedWords::append(std::uint64_t address, const std::uint64_t* limbs, std::size_t limbCount)
{
    std::uint64_t* to = append(address);
    // A shorter input leaves the upper limbs at the 0 that append(address) gave them.
    std::copy_n(limbs, std::min(limbCount, std::size_t(m_limbsPerWord)), to);
}

void PackedWords::removeLast()
{
    // Needs at least one word.
    m_addresses.pop_back();
    m_limbs.resize(m_limbs.size() - std::size_t(m_limbsPerWord));
}

void PackedWords::reserve(std::size_t words)
{
    m_addresses.reserve(words);
    m_limbs.reserve(words * std::size_t(m_limbsPerWord));
}

void PackedWords::trim()
{
    const std::size_t used = m_limbs.size();
    // With 1000 limbs in use, memory is given back only above a capacity of 1314, so small slack
    // costs no reallocation.
    if (m_limbs.capacity() > used + used / 4 + 64) {
        m_addresses.shrink_to_fit();
        m_limbs.shrink_to_fit();
    }
}

void PackedWords::clear()
{
    m_addresses.clear();
    m_limbs.clear();
}

std::uint64_t bitField(const std::uint64_t* limbs, int limbCount, std::int64_t first, int count)
{
    const std::int64_t limb = first / 64;
    const int shift = int(first % 64);
    std::uint64_t value = limb < limbCount ? limbs[limb] >> shift : 0;
    // A shift by 64 is undefined, hence the test for 0. Bits 60 to 67 take four bits from each of
    // two limbs.
    if (shift != 0 && shift + count > 64 && limb + 1 < limbCount)
        value |= limbs[limb + 1] << (64 - shift);
    return count >= 64 ? value : value & ((std::uint64_t(1) << count) - 1);
}

void depositBits(std::uint64_t* limbs, std::size_t limbCount, std::int64_t at,
                 std::uint64_t value)
{
    const std::size_t limb = std::size_t(at / 64);
    const int shift = int(at % 64);
    // ORing keeps bits already set, so the target field must be 0 beforehand.
    if (limb < limbCount)
        limbs[limb] |= value << shift;
    if (shift != 0 && limb + 1 < limbCount)
        limbs[limb + 1] |= value >> (64 - shift);
}

} // namespace rsdp
