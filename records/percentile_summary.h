// One phase's times over a run of any length in a fixed amount of memory:
// the count, the exact maximum, and the median, 95th and 99th percentiles
// (nearest rank). The first kExactValues times are kept as they are, so a
// short run's percentiles are exact; after that every time goes into a
// histogram: one bucket a millisecond below 200 ms (exact there), then each
// bucket 1% wider than the one before. A percentile is then its bucket's
// middle, rounded to the millisecond: within 1% of the true nearest-rank
// value (0.5% for the bucket, 0.25% for the rounding), never outside the
// times seen; the maximum is always exact.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class PercentileSummary {
public:
    static constexpr std::size_t kExactValues = 1024;

    void Add(std::int64_t ms);

    std::int64_t Count() const { return m_count; }
    std::int64_t MaxMs() const { return m_max; }
    std::int64_t MinMs() const { return m_min; }
    // The nearest-rank percentile (1 to 100): the smallest time at least
    // `percent`% of the times are at or below. 0 when nothing was added.
    std::int64_t PercentileMs(int percent) const;

private:
    static constexpr std::size_t kLinearBuckets = 200;  // 0 to 199 ms, one each
    static constexpr std::size_t kBuckets = 2048;       // up to about 2^31 ms at 1% apart
    static std::size_t BucketOf(std::int64_t ms);
    static double BucketMiddle(std::size_t bucket);
    void MoveToHistogram();

    std::int64_t m_count = 0;
    std::int64_t m_min = 0;
    std::int64_t m_max = 0;
    std::vector<std::int64_t> m_exact;     // until more than kExactValues came
    std::vector<std::uint32_t> m_buckets;  // kBuckets once in use, never more
};
