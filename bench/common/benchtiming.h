#pragma once

// Timing helpers shared by the benchmarks: medians of alternated runs, so
// that a measurement and its baseline see the same machine load, and one
// printed line per comparison.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace Bench {

using Clock = std::chrono::steady_clock;

inline double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

inline double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

// Runs `measured` and `baseline` alternately, `runs` times each, after one
// run of each to warm up; each returns its own time in microseconds. The
// medians, measured first.
inline std::pair<double, double> alternate(const std::function<double()>& measured,
                                           const std::function<double()>& baseline, int runs)
{
    measured();
    baseline();
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(measured());
        b.push_back(baseline());
    }
    return {median(a), median(b)};
}

// "label  123.4 us  baseline  12.3 us  ratio 10.03", and with a target
// "... ratio 10.03 <= 2.00 FAIL". True when there is no target or the ratio
// is within it.
inline bool printRatio(const char* label, double measuredUs, double baselineUs,
                       const char* baselineName, double target = 0)
{
    const double ratio = baselineUs > 0 ? measuredUs / baselineUs : 0.0;
    const bool within = target <= 0 || (baselineUs > 0 && ratio <= target);
    std::printf("%-34s %10.1f us   %-28s %10.1f us   ratio %6.2f", label, measuredUs,
                baselineName, baselineUs, ratio);
    if (target > 0)
        std::printf(" <= %.2f %s", target, within ? "PASS" : "FAIL");
    std::printf("\n");
    std::fflush(stdout);
    return within;
}

} // namespace Bench
