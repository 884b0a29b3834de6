#pragma once

#include "modgen/mifile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The digits that an initialization file's words are written with, and the
// warning they call for when they suit another width than the matched
// port's: the other port's, or bytes where the port is wider than a byte.

namespace rsdp {

class WordDigits {
public:
    explicit WordDigits(const MiPort& port) : m_port(port) {}

    // Words written with `fewest` to `most` digits in `radix`.
    void count(std::size_t fewest, std::size_t most, int radix)
    {
        m_fewest = std::min(m_fewest, fewest);
        m_most = std::max(m_most, most);
        m_radix = m_radix == 0 || m_radix == radix ? radix : -1;
    }
    // count() for each of the plain lines `lines` (digits of `radix`, each
    // ending in "\n"); then whether the digits so far rule the warning out
    // for any words to come.
    void countLines(std::string_view lines, int radix);
    // Whether the last countLines() found the warning ruled out: more words
    // only grow the most digits and shrink the fewest, so it stays ruled out.
    bool settled() const { return m_settled; }

    // The warning for the words counted, `words` of them; "" for none.
    std::string warning(std::size_t words) const;

private:
    enum class Doubt { None, TooManyDigits, OtherPortsWidth, BytesForWidePort };
    // What the digits so far suggest, whatever the number of words.
    Doubt doubt() const;

    const MiPort& m_port;
    // The digits of the words written in radix 2, 8 or 16: fewest and most,
    // and the radix (0: no such word yet; -1: more than one radix).
    std::size_t m_fewest = SIZE_MAX;
    std::size_t m_most = 0;
    int m_radix = 0;
    bool m_settled = false;
};

} // namespace rsdp
