// Times rsdp::estimateSdp at depth 2 and at depth 2^30 on both block families
// and prints the ratio of the two. The tiling model enumerates block port
// configurations, never words or blocks, so the ratio stays within 1.1 and
// every estimate takes well under a microsecond; the program fails otherwise.

#include "blockmodels.h"

#include "estimate/estimate.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double kMaxRatio = 1.1;
constexpr double kMaxNanoseconds = 1000.0;
constexpr int kCallsPerRound = 20000;
constexpr int kRounds = 40;

volatile std::int64_t g_sink; // keeps the calls from being optimised away



rsdp::SdpConfig square(std::int64_t depth)
{
    rsdp::SdpConfig c;
    c.depthA = depth;
    c.widthA = 1;
    c.depthB = depth;
    c.widthB = 1;
    return c;
}

// Nanoseconds per call for one round of calls.
double timeRound(const rsdp::BlockModel& block, const rsdp::SdpConfig& config)
{
    const auto start = std::chrono::steady_clock::now();
    std::int64_t sum = 0;
    for (int i = 0; i < kCallsPerRound; ++i)
        sum += rsdp::estimateSdp(block, config).blocks;
    const auto end = std::chrono::steady_clock::now();
    g_sink = sum;
    return std::chrono::duration<double, std::nano>(end - start).count() / kCallsPerRound;
}

// Best of kRounds for each depth, the rounds interleaved so that both depths
// see the same machine load.
bool measure(const char* family, const rsdp::BlockModel& block)
{
    const rsdp::SdpConfig shallow = square(2);
    const rsdp::SdpConfig deep = square(std::int64_t(1) << 30);
    if (!rsdp::estimateSdp(block, shallow).ok || !rsdp::estimateSdp(block, deep).ok) {
        std::fprintf(stderr, "%s: the benchmark configurations do not estimate\n", family);
        return false;
    }
    timeRound(block, shallow); // warm-up
    timeRound(block, deep);
    double bestShallow = 1e30;
    double bestDeep = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        bestShallow = std::min(bestShallow, timeRound(block, shallow));
        bestDeep = std::min(bestDeep, timeRound(block, deep));
    }
    const double ratio = std::max(bestShallow, bestDeep) / std::min(bestShallow, bestDeep);
    std::printf("%-9s depth 2: %7.1f ns   depth 2^30: %7.1f ns   ratio %.3f (limit %.1f)\n",
                family, bestShallow, bestDeep, ratio, kMaxRatio);
    bool ok = true;
    if (ratio > kMaxRatio) {
        std::fprintf(stderr, "%s: the ratio %.3f exceeds %.1f\n", family, ratio, kMaxRatio);
        ok = false;
    }
    if (std::max(bestShallow, bestDeep) >= kMaxNanoseconds) {
        std::fprintf(stderr, "%s: an estimate takes a microsecond or more\n", family);
        ok = false;
    }
    return ok;
}

} // namespace

int main()
{
    const bool meridianOk = measure("Meridian", TestModels::meridian());
    const bool solsticeOk = measure("Solstice", TestModels::solstice());
    return meridianOk && solsticeOk ? 0 : 1;
}
