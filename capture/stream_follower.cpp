#include "capture/stream_follower.h"

#include <algorithm>
#include <cmath>

namespace {

// A jump ahead or around a wrap longer than this is no gap but a stream that
// began anew without the program being told (a camera restarting its
// acquisition by itself); a late frame further back than kLateWindow likewise.
constexpr std::uint64_t kLongestGap = 1024;
constexpr std::uint64_t kLateWindow = 64;
// GigE Vision 1.x block ids run 1 to 65535 and then 1 again.
constexpr std::uint64_t kLastBlockId = 65535;
constexpr std::uint64_t kCounter32 = std::uint64_t{1} << 32;
// An interval longer than this many stated (or, without one, usual) frame
// times is a pause of the stream (a stall, which is told apart, or a busy
// machine's hiccup), not its rate; a camera 25% slow stays under it.
constexpr double kPauseFactor = 1.5;
constexpr std::uint64_t kUsualAfter = 5;

}  // namespace

void RunningSpread::Add(double value) {
    ++m_count;
    const double delta = value - m_mean;
    m_mean += delta / static_cast<double>(m_count);
    m_m2 += delta * (value - m_mean);
    m_sum += value;
    m_min = m_count == 1 ? value : std::min(m_min, value);
    m_max = m_count == 1 ? value : std::max(m_max, value);
}

double RunningSpread::StandardDeviation() const {
    return m_count < 2 ? 0.0 : std::sqrt(m_m2 / static_cast<double>(m_count));
}

double RunningSpread::LargestDeviation() const {
    return m_count == 0 ? 0.0 : std::max(m_max - m_mean, m_mean - m_min);
}

bool StreamFollower::Wrapped(std::uint64_t last, std::uint64_t number, std::uint64_t* ahead) {
    if (last <= kLastBlockId && number >= 1 && number <= kLastBlockId) {
        const std::uint64_t around = (kLastBlockId - last) + number;  // 0 is never used
        if (around <= kLongestGap) {
            *ahead = around;
            return true;
        }
    }
    if (last < kCounter32 && number < kCounter32) {
        const std::uint64_t around = (kCounter32 - last) + number;
        if (around <= kLongestGap) {
            *ahead = around;
            return true;
        }
    }
    return false;
}

void StreamFollower::BeginSequence(const FollowedFrame& frame) {
    ++m_totals.sequences;
    m_inSequence = frame.freeRunning;  // each triggered frame stands alone
    m_last = frame.number;
    m_lastTimeUs = frame.timeUs;
    m_lastAheadTimeUs = frame.timeUs;
    m_missing = 0;
}

void StreamFollower::NoteInterval(const FollowedFrame& frame, std::uint64_t delivered) {
    if (frame.timeUs <= m_lastAheadTimeUs || delivered == 0) return;
    const double interval =
        static_cast<double>(frame.timeUs - m_lastAheadTimeUs) / static_cast<double>(delivered);
    const double usual = frame.statedIntervalUs != 0 ? static_cast<double>(frame.statedIntervalUs)
                         : m_intervals.Count() >= kUsualAfter ? m_intervals.Mean()
                                                              : 0.0;
    if (usual > 0 && interval > kPauseFactor * usual) return;
    m_intervals.Add(interval);
    if (frame.statedIntervalUs != 0) {
        m_statedUs += static_cast<double>(frame.statedIntervalUs);
        ++m_statedIntervals;
    }
}

FrameFollowed StreamFollower::Follow(const FollowedFrame& frame) {
    FrameFollowed result;
    ++m_totals.frames;
    // Frames before a sequence's first belong to no stream followed here (a
    // camera that cannot tell how many says the most its flag holds): only
    // those within a sequence's gaps are counted as unpulled.
    if (!m_inSequence || !frame.freeRunning) {
        BeginSequence(frame);
        result.newSequence = true;
        return result;
    }
    if (frame.number == m_last) {
        ++m_totals.duplicates;
        result.duplicate = true;
        return result;
    }
    std::uint64_t ahead = 0;
    if (frame.number > m_last && frame.number - m_last <= kLongestGap) {
        ahead = frame.number - m_last;
    } else if (frame.number < m_last && m_last - frame.number <= kLateWindow) {
        // A late frame: it fills the gap it was counted in.
        const std::uint64_t bit = std::uint64_t{1} << (m_last - frame.number - 1);
        if ((m_missing & bit) != 0 && m_totals.dropped > 0) {
            m_missing &= ~bit;
            --m_totals.dropped;
            result.filledGap = true;
        }
        ++m_totals.reordered;
        result.reordered = true;
        return result;
    } else if (!(frame.number < m_last && Wrapped(m_last, frame.number, &ahead))) {
        BeginSequence(frame);
        result.newSequence = true;
        return result;
    }

    const std::uint64_t skipped = ahead - 1;
    const std::uint64_t unpulled = std::min<std::uint64_t>(skipped, frame.unpulledBefore);
    m_totals.unpulled += unpulled;
    const std::uint64_t dropped = skipped - unpulled;
    if (dropped > 0) {
        if (m_totals.dropped == 0) m_totals.firstDropAfter = m_last;
        m_totals.dropped += dropped;
        result.dropped = dropped;
    }
    // The numbers just behind the new last one that are missing.
    m_missing = ahead >= 64 ? 0 : m_missing << ahead;
    if (frame.unpulledBefore == 0 && skipped > 0) {
        m_missing |= skipped >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << skipped) - 1;
    }
    if (frame.timeUs <= m_lastTimeUs) {
        ++m_totals.backwards;
        result.backwards = true;
    } else {
        NoteInterval(frame, ahead - dropped);
    }
    m_last = frame.number;
    m_lastTimeUs = frame.timeUs;
    m_lastAheadTimeUs = frame.timeUs;
    return result;
}

double StreamFollower::MeasuredRate() const {
    const double sum = m_intervals.Sum();
    return sum > 0 ? 1e6 * static_cast<double>(m_intervals.Count()) / sum : 0.0;
}

double StreamFollower::StatedRate() const {
    return m_statedUs > 0 ? 1e6 * static_cast<double>(m_statedIntervals) / m_statedUs : 0.0;
}
