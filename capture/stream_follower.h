// Follows one live stream on the camera's own frame numbers and time stamps:
// frames the camera dropped (a gap in its numbers), time stamps that do not
// move forward, the rate it delivers against the rate it states, and how
// evenly its frames come. Cheap per frame and bounded in memory, whatever the
// length of the run. One thread only.
#pragma once

#include <cstdint>

// One frame as the follower needs it.
struct FollowedFrame {
    std::uint64_t number = 0;  // the camera's own frame number
    std::uint64_t timeUs = 0;  // the camera's own time stamp
    // Frames the camera delivered since the previous pull that were replaced
    // by newer ones before the program pulled them: no drops.
    std::uint32_t unpulledBefore = 0;
    // The camera's stated time between frames; 0 when it states none.
    std::uint64_t statedIntervalUs = 0;
    // Frames come on their own (not one per trigger); only such spells are
    // followed for gaps, time and rate.
    bool freeRunning = true;
};

// What one frame showed.
struct FrameFollowed {
    std::uint64_t dropped = 0;  // frames missing before this one
    bool backwards = false;     // its time stamp is not later than the one before
    bool duplicate = false;     // its number came already
    bool reordered = false;     // it came after a later one
    bool filledGap = false;     // and so it is no longer counted as dropped
    bool newSequence = false;   // it began a sequence (first frame, restart, trigger)
};

// Running mean and spread of a series without keeping it (Welford's method),
// with its smallest and largest value.
class RunningSpread {
public:
    void Add(double value);
    std::uint64_t Count() const { return m_count; }
    double Mean() const { return m_mean; }
    double StandardDeviation() const;
    // The largest distance of any value from the mean.
    double LargestDeviation() const;
    double Sum() const { return m_sum; }

private:
    std::uint64_t m_count = 0;
    double m_mean = 0;
    double m_m2 = 0;
    double m_sum = 0;
    double m_min = 0;
    double m_max = 0;
};

// The totals of a stream followed so far.
struct StreamTotals {
    std::uint64_t frames = 0;     // pulled and followed
    std::uint64_t unpulled = 0;   // delivered but replaced before pulled
    std::uint64_t dropped = 0;    // missing from the camera's numbers
    std::uint64_t backwards = 0;  // time stamps not later than the one before
    std::uint64_t duplicates = 0;
    std::uint64_t reordered = 0;
    std::uint64_t sequences = 0;  // restarts, the first included
    // The number of the frame before the first gap; valid while dropped > 0.
    std::uint64_t firstDropAfter = 0;
};

class StreamFollower {
public:
    // Forgets everything followed.
    void Reset() { *this = StreamFollower{}; }
    // The stream was restarted (opened, resized, switched): the next frame
    // begins a new sequence, with no gap to the one before.
    void Restart() { m_inSequence = false; }

    FrameFollowed Follow(const FollowedFrame& frame);

    const StreamTotals& Totals() const { return m_totals; }
    // Frames a second over the free-running spells; 0 before two frames.
    double MeasuredRate() const;
    // The rate the camera stated over the same spells; 0 when it stated none
    // for any of them.
    double StatedRate() const;
    // Spread of the time between frames, in milliseconds.
    double JitterStdDevMs() const { return m_intervals.StandardDeviation() / 1000.0; }
    double JitterLargestDeviationMs() const { return m_intervals.LargestDeviation() / 1000.0; }
    std::uint64_t Intervals() const { return m_intervals.Count(); }

private:
    // How far `number` lies after the last one, counting around the wrap of a
    // 16-bit GigE Vision block id (1 to 65535, 0 unused) or of a 32-bit
    // counter; none when it does not plausibly follow it.
    static bool Wrapped(std::uint64_t last, std::uint64_t number, std::uint64_t* ahead);
    void BeginSequence(const FollowedFrame& frame);
    void NoteInterval(const FollowedFrame& frame, std::uint64_t ahead);

    StreamTotals m_totals;
    bool m_inSequence = false;
    std::uint64_t m_last = 0;             // the highest number of the sequence
    std::uint64_t m_lastTimeUs = 0;       // the time stamp of the frame before
    std::uint64_t m_lastAheadTimeUs = 0;  // the time stamp of the highest number
    // Numbers missing just before m_last (bit i: m_last - 1 - i), so that a
    // late frame can fill its gap again.
    std::uint64_t m_missing = 0;
    RunningSpread m_intervals;  // µs between frames, free-running
    double m_statedUs = 0;      // the stated intervals summed over the same frames
    std::uint64_t m_statedIntervals = 0;
};
