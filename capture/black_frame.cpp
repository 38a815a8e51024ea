#include "capture/black_frame.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kBytesPerPixel = 3;

// Pixels of one row whose three bytes are all zero, one at a time.
std::int64_t CountBlackScalar(const std::uint8_t* p, std::int64_t pixels) {
    std::int64_t count = 0;
    for (std::int64_t x = 0; x < pixels; ++x, p += kBytesPerPixel) {
        count += (p[0] | p[1] | p[2]) == 0;
    }
    return count;
}

#if defined(__GNUC__) && defined(__x86_64__)

// 32 pixels (96 bytes) a block. Three loads one byte apart, ORed, give in each
// lane the OR of a byte and the two after it, which is zero exactly when the
// pixel starting at that byte is black. Pixels start at lanes 0, 3 .. 30 of
// the block's first 32 bytes, lanes 1, 4 .. 31 of its second and, reading the
// third from its own start, lanes 2, 5 .. 29: each lane judges one pixel, and
// one compare covers the block. Written with the compiler's vector types and
// built twice, for AVX2 and for the SSE2 that every x86-64 has; the first call
// picks one. (No ifunc: its resolver would run before the sanitizers start.)
constexpr int kLanes = 32;
constexpr int kBlockPixels = 32;
constexpr int kBlockBytes = kBlockPixels * kBytesPerPixel;
constexpr int kMaxBlocksPerSum = 255;  // a byte per lane counts at most this many

// The helpers below are always inlined into the row function, so how a
// 32-byte vector would be passed between functions never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

using Bytes = std::uint8_t __attribute__((vector_size(kLanes)));
using Words = std::uint64_t __attribute__((vector_size(kLanes)));

[[gnu::always_inline]] inline Bytes Load(const std::uint8_t* p) {
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Lane i holds bytes i | i+1 | i+2, reading bytes p .. p+33.
[[gnu::always_inline]] inline Bytes OrOfThree(const std::uint8_t* p) {
    return Load(p) | Load(p + 1) | Load(p + 2);
}

// 0xFF in lanes first, first + 3, ... up to 31.
constexpr std::array<std::uint8_t, kLanes> EveryThirdLane(int first) {
    std::array<std::uint8_t, kLanes> lanes{};
    for (int i = first; i < kLanes; i += 3) lanes[i] = 0xFF;
    return lanes;
}

constexpr std::array<std::uint8_t, kLanes> kFirstLanes = EveryThirdLane(0);
constexpr std::array<std::uint8_t, kLanes> kSecondLanes = EveryThirdLane(1);
constexpr std::array<std::uint8_t, kLanes> kThirdLanes = EveryThirdLane(2);
constexpr std::array<std::uint8_t, kLanes> kShiftedThirdLanes = EveryThirdLane(4);

// 0xFF (that is, -1) in each lane whose byte is 0.
[[gnu::always_inline]] inline Bytes ZeroLanes(const Bytes& v) {
    return reinterpret_cast<Bytes>(v == Bytes{});
}

[[gnu::always_inline]] inline std::int64_t SumOfLanes(const Bytes& v) {
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    Words w = reinterpret_cast<Words>(v);
    w = (w & kLowBytes) + ((w >> 8) & kLowBytes);  // four 16-bit sums a word
    w = (w * 0x0001000100010001ull) >> 48;         // their total in the top field
    std::int64_t total = 0;
    for (int i = 0; i < kLanes / 8; ++i) total += static_cast<std::int64_t>(w[i]);
    return total;
}

[[gnu::always_inline]] inline std::int64_t CountBlackRowBody(const std::uint8_t* p,
                                                              std::int64_t pixels) {
    const Bytes kFirst = Load(kFirstLanes.data());
    const Bytes kSecond = Load(kSecondLanes.data());
    const Bytes kThird = Load(kThirdLanes.data());

    std::int64_t count = 0;
    std::int64_t x = 0;
    // The third part reads two bytes past the block, the next pixel's, so this
    // runs only while one more pixel follows.
    while (x + kBlockPixels < pixels) {
        Bytes sum{};
        for (int n = 0; n < kMaxBlocksPerSum && x + kBlockPixels < pixels;
             ++n, x += kBlockPixels, p += kBlockBytes) {
            sum -= ZeroLanes((OrOfThree(p) & kFirst) | (OrOfThree(p + 32) & kSecond) |
                             (OrOfThree(p + 64) & kThird));
        }
        count += SumOfLanes(sum);
    }
    if (x + kBlockPixels == pixels) {
        // The row's last block: its third part is read from 2 bytes earlier,
        // which moves those pixels to lanes 4, 7 .. 31 and needs a compare of
        // its own. Lanes that judge no pixel are made nonzero.
        const Bytes kShiftedThird = Load(kShiftedThirdLanes.data());
        const Bytes firstTwo = (OrOfThree(p) & kFirst) | (OrOfThree(p + 32) & kSecond) | kThird;
        const Bytes lastTen = OrOfThree(p + 62) | (~kShiftedThird & 1);
        return count + SumOfLanes(Bytes{} - ZeroLanes(firstTwo) - ZeroLanes(lastTen));
    }
    return count + CountBlackScalar(p, pixels - x);
}

using RowCounter = std::int64_t (*)(const std::uint8_t*, std::int64_t);

[[gnu::target("avx2")]] std::int64_t CountBlackRowAvx2(const std::uint8_t* p, std::int64_t pixels) {
    return CountBlackRowBody(p, pixels);
}

std::int64_t CountBlackRowBaseline(const std::uint8_t* p, std::int64_t pixels) {
    return CountBlackRowBody(p, pixels);
}

RowCounter ChooseRowCounter() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &CountBlackRowAvx2 : &CountBlackRowBaseline;
}
#else
using RowCounter = std::int64_t (*)(const std::uint8_t*, std::int64_t);
RowCounter ChooseRowCounter() { return &CountBlackScalar; }
#endif

}  // namespace

bool IsBlackFrame(const void* bits, const BITMAPINFOHEADER& header) {
    const std::int64_t width = header.biWidth;
    const std::int64_t height = header.biHeight;
    if (width <= 0 || height <= 0 || bits == nullptr) return false;
    const std::int64_t stride = static_cast<std::int64_t>(DibStride(header.biWidth));
    const std::int64_t threshold = (width * height) / 2;
    static const RowCounter countBlackRow = ChooseRowCounter();
    const auto* row = static_cast<const std::uint8_t*>(bits);
    std::int64_t count = 0;
    // Checking once a row gives the same verdict as checking after every pixel.
    for (std::int64_t r = 0; r < height; ++r, row += stride) {
        count += countBlackRow(row, width);
        if (count > threshold) return true;
    }
    return false;
}
