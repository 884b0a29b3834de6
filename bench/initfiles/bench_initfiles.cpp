// Initialization files read as streams: memory stays bounded by the port's
// size, not the file's, and a file with more words than the port is refused
// after reading little of it. For .mi, .mem and .coe: a port of 65536 x 16
// with every word given, behind 1 GiB of comments (served by a generator, so
// that no disk is needed), read with its peak memory and speed; then an
// endless stream of words for a port of 1024 words. Fails when the peak
// memory grows by more than kMaxGrowthMiB (the growth of the process's peak:
// the first format's figure is the telling one), or when the endless stream is read
// beyond kMaxExcessBytes.

#include "modgen/initfile.h"
#include "modgen/textinput.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::int64_t kDepth = 65536;
constexpr std::int64_t kWidth = 16;
constexpr std::size_t kCommentBytes = std::size_t(1) << 30;
constexpr long kMaxGrowthMiB = 64;
constexpr std::size_t kMaxExcessBytes = std::size_t(4) << 20;

// `head` repeated until `headBytes` are served, then `body`, then `tail`
// repeated without end when `endless`.
class GeneratedSource : public rsdp::ByteSource {
public:
    GeneratedSource(std::string head, std::size_t headBytes, std::string body, std::string tail,
                    bool endless)
        : m_head(std::move(head)),
          m_headBytes(headBytes),
          m_body(std::move(body)),
          m_tail(std::move(tail)),
          m_endless(endless)
    {
    }
    std::size_t read(char* buffer, std::size_t size) override
    {
        std::size_t n = 0;
        while (n < size) {
            if (m_served < m_headBytes) {
                buffer[n++] = m_head[m_served % m_head.size()];
            } else if (m_served - m_headBytes < m_body.size()) {
                const std::size_t at = m_served - m_headBytes;
                const std::size_t count = std::min(size - n, m_body.size() - at);
                std::memcpy(buffer + n, m_body.data() + at, count);
                n += count;
                m_served += count;
                continue;
            } else if (m_endless) {
                buffer[n++] = m_tail[(m_served - m_headBytes - m_body.size()) % m_tail.size()];
            } else {
                break;
            }
            ++m_served;
        }
        return n;
    }
    std::string error() const override { return {}; }
    std::size_t served() const { return m_served; }

private:
    std::string m_head;
    std::size_t m_headBytes;
    std::string m_body;
    std::string m_tail;
    bool m_endless;
    std::size_t m_served = 0;
};

long peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct Format {
    const char* name;
    const char* comment; // one comment line
    std::string header;
    const char* separator; // after each word
    const char* end;
};

std::string words(const Format& format)
{
    std::string out = format.header;
    for (std::int64_t i = 0; i < kDepth; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "%04llx",
                      static_cast<unsigned long long>(i * 7919 % 65536));
        out += word;
        out += format.separator;
    }
    return out + format.end;
}

} // namespace

int main()
{
    const Format formats[] = {
        {"boot.mi", "// a comment line of the kind a generator writes, 64 bytes long\n",
         "#format=hex\n", "\n", ""},
        {"boot.mem", "// a comment line of the kind a generator writes, 64 bytes long\n", "", " ",
         "\n"},
        {"boot.coe", "; a comment line of the kind a generator writes, 64 bytes long.\n",
         "memory_initialization_radix=16;\nmemory_initialization_vector=\n", ",", ";\n"},
    };
    bool ok = true;
    std::printf("A %lld x %lld port behind %zu MiB of comments\n", static_cast<long long>(kDepth),
                static_cast<long long>(kWidth), kCommentBytes >> 20);
    for (const Format& format : formats) {
        const rsdp::MiPort port{"port A", kDepth, kWidth};
        const std::string body = words(format);
        const long before = peakMiB();
        GeneratedSource source(format.comment, kCommentBytes, body, "", false);
        const auto start = std::chrono::steady_clock::now();
        const rsdp::MiContent content =
            rsdp::readInitFile(rsdp::initFormatForPath(format.name), source, format.name, port);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long growth = peakMiB() - before;
        const bool good = content.errors.empty() && content.words.size() >= std::size_t(kDepth - 1)
                          && growth <= kMaxGrowthMiB;
        std::printf("  %-9s %5.0f MiB/s  peak memory +%ld MiB (at most %ld)  %zu words  %s\n",
                    format.name, double(source.served()) / seconds / (1 << 20), growth,
                    kMaxGrowthMiB, content.words.size(), good ? "ok" : "FAILED");
        if (!content.errors.empty())
            std::printf("    %s\n", content.errors.front().c_str());
        ok = ok && good;
    }

    std::printf("An endless stream of words for a port of 1024 words\n");
    const struct {
        const char* name;
        std::string head;
        const char* unit;
    } endless[] = {
        {"boot.mi", "", "1\n"},
        {"boot.mem", "", "1 "},
        {"boot.coe", "memory_initialization_radix=2;\nmemory_initialization_vector=", "1,"},
        {"boot.mif", "WIDTH=1;DEPTH=1024;CONTENT BEGIN 0 :", " 1"}};
    for (const auto& e : endless) {
        GeneratedSource source("", 0, e.head, e.unit, true);
        const rsdp::MiContent content = rsdp::readInitFile(rsdp::initFormatForPath(e.name), source,
                                                           e.name, rsdp::MiPort{"port A", 1024, 1});
        const bool good = content.errors.size() == 1 && source.served() <= kMaxExcessBytes;
        std::printf("  %-9s refused after %zu bytes (at most %zu)  %s\n", e.name, source.served(),
                    kMaxExcessBytes, good ? "ok" : "FAILED");
        ok = ok && good;
    }
    return ok ? 0 : 1;
}
