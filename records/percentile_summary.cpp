#include "records/percentile_summary.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRatio = 1.01;  // each bucket past the linear ones, 1% above the last

}  // namespace

std::size_t PercentileSummary::BucketOf(std::int64_t ms) {
    if (ms < static_cast<std::int64_t>(kLinearBuckets))
        return static_cast<std::size_t>(std::max<std::int64_t>(ms, 0));
    const double steps = std::log(static_cast<double>(ms) / kLinearBuckets) / std::log(kRatio);
    return std::min(kBuckets - 1, kLinearBuckets + static_cast<std::size_t>(steps));
}

double PercentileSummary::BucketMiddle(std::size_t bucket) {
    if (bucket < kLinearBuckets) return static_cast<double>(bucket);
    const double low =
        kLinearBuckets * std::pow(kRatio, static_cast<double>(bucket - kLinearBuckets));
    return low * (1 + kRatio) / 2;
}

void PercentileSummary::MoveToHistogram() {
    m_buckets.assign(kBuckets, 0);
    for (const std::int64_t ms : m_exact) ++m_buckets[BucketOf(ms)];
    m_exact.clear();
    m_exact.shrink_to_fit();
}

void PercentileSummary::Add(std::int64_t ms) {
    m_min = m_count == 0 ? ms : std::min(m_min, ms);
    m_max = m_count == 0 ? ms : std::max(m_max, ms);
    ++m_count;
    if (m_buckets.empty()) {
        m_exact.push_back(ms);
        if (m_exact.size() <= kExactValues) return;
        MoveToHistogram();
        return;
    }
    ++m_buckets[BucketOf(ms)];
}

std::int64_t PercentileSummary::PercentileMs(int percent) const {
    if (m_count == 0) return 0;
    const std::int64_t rank = std::max<std::int64_t>(1, (percent * m_count + 99) / 100);
    if (m_buckets.empty()) {
        std::vector<std::int64_t> sorted = m_exact;
        const auto nth = sorted.begin() + (rank - 1);
        std::nth_element(sorted.begin(), nth, sorted.end());
        return *nth;
    }
    std::int64_t seen = 0;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        seen += m_buckets[bucket];
        if (seen < rank) continue;
        const auto middle = static_cast<std::int64_t>(std::llround(BucketMiddle(bucket)));
        return std::clamp(middle, m_min, m_max);
    }
    return m_max;
}
