#include "capture/capture_checks.h"

#include <xxhash.h>
#include <algorithm>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

// XXH3 with the widest vector instructions this processor has (chosen at run
// time on x86-64): the hash then costs less than copying the frame.
std::uint64_t PixelHash(const void* bits, std::size_t bytes) {
#if defined(__x86_64__)
    return XXH3_64bits_dispatch(bits, bytes);
#else
    return XXH3_64bits(bits, bytes);
#endif
}

void CaptureChecks::Reset() {
    *this = CaptureChecks{};
}

void CaptureChecks::Tell(const CaptureRecord& record) {
    ++m_count;
    if (record.black) m_lastBlackFile = record.file;
    if (m_tell) m_tell(record);
}

CaptureRecord CaptureChecks::Check(CaptureRecord record, const void* bits, std::size_t bytes) {
    record.wrongSize = record.asked != record.made;
    const std::uint64_t size = (std::uint64_t{record.made.width} << 32) | record.made.height;
    const Seen seen{PixelHash(bits, bytes), record.frameNumber, record.timestampUs};
    const auto [last, first] = m_lastBySize.try_emplace(size, seen);
    if (!first) {
        // A camera that counts its frames anew (reopened) with a test pattern
        // made from the count gives the same picture again: not a frozen
        // stream, which keeps counting, nor one frame delivered twice, which
        // keeps its time.
        const bool countedAnew = seen.frameNumber <= last->second.frameNumber &&
                                 seen.timestampUs != last->second.timestampUs;
        record.repeated = seen.hash == last->second.hash && !countedAnew;
        last->second = seen;
    }
    Tell(record);
    return record;
}

CaptureRecord CaptureChecks::Refused(CaptureRecord record) {
    record.saved = false;
    record.wrongSize = record.asked != record.made;
    Tell(record);
    return record;
}

void CaptureChecks::AddStall(double seconds) {
    ++m_stalls;
    m_longestStall = std::max(m_longestStall, seconds);
}

void CaptureChecks::CountFrame(std::uint64_t ms, bool incomplete) {
    if (incomplete && !m_droppingCamera.value.load(std::memory_order_acquire)) ++m_incomplete;
    if (m_frames == 0) m_firstFrameMs = ms;
    m_lastFrameMs = ms;
    ++m_frames;
}

double CaptureChecks::FrameRate() const {
    if (m_frames < 2 || m_lastFrameMs <= m_firstFrameMs) return 0;
    return static_cast<double>(m_frames - 1) * 1000.0 /
           static_cast<double>(m_lastFrameMs - m_firstFrameMs);
}
