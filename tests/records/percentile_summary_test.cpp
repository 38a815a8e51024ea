// A phase's percentiles from the fixed-size summary against the exact
// nearest-rank percentiles of the same times: equal while the times are few
// or below 200 ms, within 1% otherwise, the maximum always exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "records/percentile_summary.h"

namespace {

// Takes a copy, so sorting leaves the caller's order alone. Adding 99 before the division rounds
// the rank up: the 95th percentile of 10 times is (950 + 99) / 100 = 10, so index 9. The list must
// not be empty, as index 0 would still be read.
std::int64_t ExactPercentile(std::vector<std::int64_t> times, int percent) {
    std::sort(times.begin(), times.end());
    const auto n = static_cast<std::int64_t>(times.size());
    return times[static_cast<std::size_t>(std::max<std::int64_t>(1, (percent * n + 99) / 100) - 1)];
}

std::vector<std::int64_t> Repeated(std::int64_t ms, int count) {
    return std::vector<std::int64_t>(static_cast<std::size_t>(count), ms);
}

// A log-normal's median is e to its first parameter, hence the logarithm of medianMs. The fixed
// seed makes a failing case repeat.
std::vector<std::int64_t> Spread(int count, double medianMs, unsigned seed) {
    std::mt19937 random(seed);
    std::lognormal_distribution<double> times(std::log(medianMs), 0.4);
    std::vector<std::int64_t> made;
    for (int i = 0; i < count; ++i) made.push_back(std::llround(times(random)));
    return made;
}

std::vector<std::int64_t> WithOutlier(std::vector<std::int64_t> times, std::int64_t outlier) {
    // In the middle, so the summary meets the outlier with ordinary times both before and after
    // it: index 49 of 99.
    times.insert(times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), outlier);
    return times;
}

struct Case {
    const char* name;
    std::vector<std::int64_t> times;
    bool exact;  // every percentile equal, not only within 1%
};

class PercentileSummaryCase : public testing::TestWithParam<Case> {};

TEST_P(PercentileSummaryCase, MatchesTheNearestRank) {
    const Case& c = GetParam();
    PercentileSummary summary;
    for (const std::int64_t ms : c.times) summary.Add(ms);
    ASSERT_EQ(summary.Count(), static_cast<std::int64_t>(c.times.size()));
    // Each case needs at least one time, since the end iterator of an empty list cannot be read;
    // the empty summary has its own test below.
    EXPECT_EQ(summary.MaxMs(), *std::max_element(c.times.begin(), c.times.end()));
    for (const int percent : {1, 50, 95, 99, 100}) {
        const std::int64_t exact = ExactPercentile(c.times, percent);
        const std::int64_t got = summary.PercentileMs(percent);
        if (c.exact) {
            EXPECT_EQ(got, exact) << percent << "th percentile";
        } else {
            // Compared as a double so that the 1% is not cut to whole milliseconds: for 234 the
            // bound is 2.34, so 2 off passes and 3 off fails.
            EXPECT_LE(std::abs(got - exact), static_cast<double>(exact) / 100)
                << percent << "th percentile: " << got << " for " << exact;
        }
    }
}

// AsManyAsKeptExactly sits right on the kExactValues limit. ZerosAndOneLong can ask for equality
// although 19,080 is long: of its 5,001 times the 99th percentile is rank 4,951, still a zero, and
// only the 100th reaches the outlier, which is the maximum.
INSTANTIATE_TEST_SUITE_P(
    Times, PercentileSummaryCase,
    testing::Values(
        Case{"One", {234}, true}, Case{"Two", {234, 7244}, true},
        Case{"Few", {5, 1, 4, 2, 3, 9, 8, 7, 6, 10}, true},
        Case{"FewWithAHugeOutlier", WithOutlier(Spread(99, 234, 1), 3'600'000), true},
        Case{"AsManyAsKeptExactly", Spread(PercentileSummary::kExactValues, 800, 2), true},
        Case{"ManyEqual", Repeated(234, 100'000), true},
        Case{"ManyEqualAndLong", Repeated(123'457, 50'000), false},
        Case{"ManyBelow200Ms", Spread(20'000, 40, 3), true},
        Case{"ManySpread", Spread(100'000, 234, 4), false},
        Case{"ManySlow", Spread(30'000, 90'000, 5), false},
        Case{"ManyWithAHugeOutlier", WithOutlier(Spread(50'000, 234, 6), 2'000'000'000), false},
        Case{"ZerosAndOneLong", WithOutlier(Repeated(0, 5'000), 19'080), true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PercentileSummary, NothingAddedIsZero) {
    const PercentileSummary summary;
    EXPECT_EQ(summary.Count(), 0);
    EXPECT_EQ(summary.PercentileMs(50), 0);
    EXPECT_EQ(summary.MaxMs(), 0);
}

}  // namespace
