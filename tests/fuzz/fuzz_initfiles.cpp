// Initialization files in every format: readInitFile on any bytes, in the
// format the extension chosen by the first byte names, or (the first byte's
// top bit set) readInitFileByContent, in the format the content shows, for a port whose depth and width come
// from the next four, handed over by a source that returns the bytes in
// chunks of sizes taken from the input, so that lines, words, comments and
// a byte-order mark fall across the reader's buffer in every way. A file
// that passes gives words that every reader must give: ascending, each
// address once, inside the port, no wider than it.

#include "contentcheck.h"

#include "modgen/initfile.h"
#include "modgen/textinput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const std::string kSources[] = {"fuzz.mi",  "fuzz.mem", "fuzz.memb", "fuzz.hex",
                                "fuzz.mif", "fuzz.coe", "fuzz.raw", "fuzz.bin",
                                "fuzz.ihx", "fuzz.vmem", "fuzz.dat", "fuzz"};
constexpr std::size_t kSourceCount = sizeof kSources / sizeof kSources[0];

// A .mif range fills every address up to the depth: keep depths at a size
// that runs fast.
constexpr std::int64_t kMaxDepth = 1 << 16;
constexpr std::int64_t kMaxWidth = 1024;

// The text in chunks of 1 to 256 bytes, the sizes cycling through `sizes`.
class ChunkedSource : public rsdp::ByteSource {
public:
    ChunkedSource(std::string_view text, std::string_view sizes) : m_text(text), m_sizes(sizes) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        std::size_t chunk =
            m_sizes.empty()
                ? size
                : 1 + std::size_t(static_cast<unsigned char>(m_sizes[m_next++ % m_sizes.size()]));
        chunk = std::min({chunk, size, m_text.size()});
        std::memcpy(buffer, m_text.data(), chunk);
        m_text.remove_prefix(chunk);
        return chunk;
    }
    std::string error() const override { return {}; }

private:
    std::string_view m_text;
    std::string_view m_sizes;
    std::size_t m_next = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const bool byContent = (data[0] & 0x80) != 0;
    const std::size_t choice = (data[0] & 0x7f) % kSourceCount;
    const std::int64_t width = 1 + (std::int64_t(data[1]) | std::int64_t(data[2]) << 8) % kMaxWidth;
    const std::int64_t depth =
        2 + (std::int64_t(data[3]) | std::int64_t(data[4]) << 8) % (kMaxDepth - 1);
    const std::size_t sizeCount = data[5] % 8; // 0: whole buffers
    if (size < 6 + sizeCount)
        return 0;
    const std::string_view sizes(reinterpret_cast<const char*>(data) + 6, sizeCount);
    const std::string_view text(reinterpret_cast<const char*>(data) + 6 + sizeCount,
                                size - 6 - sizeCount);

    const std::string& source = kSources[choice];
    ChunkedSource input(text, sizes);
    const rsdp::MiPort port{"port A", depth, width, 1 + std::int64_t(data[2] % 64), "port B"};
    const rsdp::MiContent content =
        byContent ? rsdp::readInitFileByContent(source, input, source, port)
                  : rsdp::readInitFile(rsdp::initFormatForPath(source), input, source, port);
    checkContent(content, source, depth, width);
    if (byContent)
        FUZZ_CHECK(!content.format.empty() || !content.errors.empty());
    return 0;
}
