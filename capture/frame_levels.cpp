#include "capture/frame_levels.h"

FrameLevel CentreLevel(const void* bits, const BITMAPINFOHEADER& header) {
    const long width = header.biWidth;
    const long height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const long w = width / 10, h = height / 10;
    if (w <= 0 || h <= 0) return {};
    const long x0 = (width - w) / 2, y0 = (height - h) / 2;
    const std::size_t stride = DibStride(static_cast<unsigned>(width));
    const auto* base = static_cast<const std::uint8_t*>(bits);
    std::uint64_t sum[3] = {0, 0, 0};
    for (long y = y0; y < y0 + h; ++y) {
        const std::uint8_t* p = base + std::size_t(y) * stride + std::size_t(x0) * 3;
        for (long x = 0; x < w; ++x, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    const double n = double(w) * double(h);
    return FrameLevel{sum[0] / n, sum[1] / n, sum[2] / n};
}

void FrameLevelWatch::Start(bool holdLast) {
    std::lock_guard lock(m_mutex);
    m_holdLast = holdLast;
    m_levels.clear();
    m_depths.clear();
    m_held = HeldFrame{};
    m_on.store(true, std::memory_order_release);
}

void FrameLevelWatch::Stop() {
    m_on.store(false, std::memory_order_release);
}

void FrameLevelWatch::Note(const void* bits, const BITMAPINFOHEADER& header, unsigned depth) {
    if (!m_on.load(std::memory_order_acquire)) return;
    const FrameLevel level = CentreLevel(bits, header);
    std::lock_guard lock(m_mutex);
    m_levels.push_back(level);
    m_depths.push_back(depth);
    if (m_holdLast) {
        const auto* first = static_cast<const std::uint8_t*>(bits);
        m_held.header = header;
        m_held.bits.assign(first, first + header.biSizeImage);
    }
}

std::size_t FrameLevelWatch::Count() const {
    std::lock_guard lock(m_mutex);
    return m_levels.size();
}

std::vector<FrameLevel> FrameLevelWatch::Levels() const {
    std::lock_guard lock(m_mutex);
    return m_levels;
}

std::vector<unsigned> FrameLevelWatch::Depths() const {
    std::lock_guard lock(m_mutex);
    return m_depths;
}

HeldFrame FrameLevelWatch::TakeHeld() {
    std::lock_guard lock(m_mutex);
    return std::move(m_held);
}

FrameLevelWatch& LiveFrameLevels() {
    static FrameLevelWatch watch;
    return watch;
}
