#include "capture/black_row_counters.h"

#include <array>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace black_rows {
namespace {

constexpr int kBytesPerPixel = 3;

// The first lane where a pixel starts in a vector that begins `offset` bytes
// after a pixel boundary; pixels then start at every third lane.
constexpr int FirstPixelLane(int offset) {
    return (3 - offset % 3) % 3;
}

bool RunsAnywhere() {
    return true;
}

// Pixels of one row whose three bytes are all zero, one at a time.
std::int64_t CountBlackScalar(const std::uint8_t* p, std::int64_t pixels) {
    std::int64_t count = 0;
    for (std::int64_t x = 0; x < pixels; ++x, p += kBytesPerPixel) {
        count += (p[0] | p[1] | p[2]) == 0;
    }
    return count;
}

#if defined(__GNUC__) && defined(__x86_64__)

// kLanes pixels (three vectors of kLanes bytes) a block. Three loads one byte
// apart, ORed, give in each lane the OR of a byte and the two after it, which
// is zero exactly when the pixel starting at that byte is black. In each of the
// block's three vectors pixels start at every third lane, from lane 0, then
// (32 lanes) 1 and 2 or (16 lanes) 2 and 1: one mask per vector keeps those
// lanes, so that each lane of the three ORed together judges one pixel and one
// compare covers the block. Written with the compiler's vector types: 32 lanes
// for AVX2, 16 for the SSE2 that every x86-64 has (its compares have no
// 32-byte form). The fastest the processor runs is chosen on first use (no
// ifunc: its resolver would run before the sanitizers start).
constexpr int kMaxBlocksPerSum = 255;  // a byte per lane counts at most this many

// The helpers below are always inlined into the row functions, so how a
// 32-byte vector would be passed between functions never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

// The vector types, spelled out per size: the compiler drops a vector_size
// that depends on a template parameter.
template <int kLanes>
struct VectorTypes;
template <>
struct VectorTypes<16> {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Words = std::uint64_t __attribute__((vector_size(16)));
};
template <>
struct VectorTypes<32> {
    using Bytes = std::uint8_t __attribute__((vector_size(32)));
    using Words = std::uint64_t __attribute__((vector_size(32)));
};

template <int kLanes>
struct VectorBlocks {
    using Bytes = typename VectorTypes<kLanes>::Bytes;
    using Words = typename VectorTypes<kLanes>::Words;
    static constexpr int kBlockPixels = kLanes;
    static constexpr int kBlockBytes = kBlockPixels * kBytesPerPixel;

    [[gnu::always_inline]] static Bytes Load(const std::uint8_t* p) {
        Bytes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    // Lane i holds bytes i | i+1 | i+2, reading bytes p .. p+kLanes+1.
    [[gnu::always_inline]] static Bytes OrOfThree(const std::uint8_t* p) {
        return Load(p) | Load(p + 1) | Load(p + 2);
    }

    // 0xFF in the lanes from `fromLane` on where pixels start when the vector
    // begins `offset` bytes after a pixel boundary.
    static constexpr std::array<std::uint8_t, kLanes> PixelStartLanes(int offset,
                                                                      int fromLane = 0) {
        std::array<std::uint8_t, kLanes> lanes{};
        for (int i = FirstPixelLane(offset); i < kLanes; i += 3) {
            if (i >= fromLane) lanes[i] = 0xFF;
        }
        return lanes;
    }

    static constexpr auto kFirstLanes = PixelStartLanes(0);
    static constexpr auto kSecondLanes = PixelStartLanes(kLanes);
    static constexpr auto kThirdLanes = PixelStartLanes(2 * kLanes);
    // The third part read 2 bytes early, without the second part's last pixel.
    static constexpr auto kShiftedThirdLanes = PixelStartLanes(2 * kLanes - 2, 2);

    // 0xFF (that is, -1) in each lane whose byte is 0.
    [[gnu::always_inline]] static Bytes ZeroLanes(const Bytes& v) {
        return reinterpret_cast<Bytes>(v == Bytes{});
    }

    [[gnu::always_inline]] static std::int64_t SumOfLanes(const Bytes& v) {
        constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
        Words w = reinterpret_cast<Words>(v);
        w = (w & kLowBytes) + ((w >> 8) & kLowBytes);  // four 16-bit sums a word
        w = (w * 0x0001000100010001ull) >> 48;         // their total in the top field
        std::int64_t total = 0;
        for (int i = 0; i < kLanes / 8; ++i) total += static_cast<std::int64_t>(w[i]);
        return total;
    }

    [[gnu::always_inline]] static std::int64_t CountRow(const std::uint8_t* p,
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
                sum -= ZeroLanes((OrOfThree(p) & kFirst) | (OrOfThree(p + kLanes) & kSecond) |
                                 (OrOfThree(p + 2 * kLanes) & kThird));
            }
            count += SumOfLanes(sum);
        }
        if (x + kBlockPixels == pixels) {
            // The row's last block: its third part is read from 2 bytes earlier,
            // which moves those pixels two lanes on and needs a compare of its
            // own. Lanes that judge no pixel are made nonzero.
            const Bytes kShiftedThird = Load(kShiftedThirdLanes.data());
            const Bytes firstTwo =
                (OrOfThree(p) & kFirst) | (OrOfThree(p + kLanes) & kSecond) | kThird;
            const Bytes lastThird = OrOfThree(p + 2 * kLanes - 2) | (~kShiftedThird & 1);
            return count + SumOfLanes(Bytes{} - ZeroLanes(firstTwo) - ZeroLanes(lastThird));
        }
        return count + CountBlackScalar(p, pixels - x);
    }
};

[[gnu::target("avx2")]] std::int64_t CountBlackRowAvx2(const std::uint8_t* p, std::int64_t pixels) {
    return VectorBlocks<32>::CountRow(p, pixels);
}

std::int64_t CountBlackRowSse2(const std::uint8_t* p, std::int64_t pixels) {
    return VectorBlocks<16>::CountRow(p, pixels);
}

// 64 pixels (192 bytes, three 64-byte vectors) a block, with AVX-512. Unaligned
// loads that cross a cache line cost twice here, so each vector is loaded once
// and moved by one and two bytes with shuffles instead: valignq brings the
// next 16 bytes beside each 16-byte lane, and vpalignr moves each lane along.
// Pixels start at lanes 0, 3 .. 63 of the first vector, 2, 5 .. 62 of the
// second and 1, 4 .. 61 of the third; one select per lane merges the three
// into a vector whose every lane judges one pixel, and one compare counts them.
#define QUORVANE_AVX512 gnu::target("avx512f,avx512bw,popcnt")

// Lane i: the OR of bytes i, i+1 and i+2 of `v` followed by `next`.
[[QUORVANE_AVX512, gnu::always_inline]] inline __m512i OrOfThree512(__m512i v, __m512i next) {
    // The all-lanes masked form: the plain one trips a false uninitialised warning.
    const __m512i following = _mm512_mask_alignr_epi64(v, 0xFF, next, v, 2);
    constexpr int kOr = 0xFE;  // a | b | c
    return _mm512_ternarylogic_epi64(v, _mm512_alignr_epi8(following, v, 1),
                                     _mm512_alignr_epi8(following, v, 2), kOr);
}

// A bit for each lane where a pixel starts in a 64-byte vector that begins
// `offset` bytes after a pixel boundary.
constexpr std::uint64_t PixelStartBits(int offset) {
    std::uint64_t bits = 0;
    for (int i = FirstPixelLane(offset); i < 64; i += 3) bits |= std::uint64_t{1} << i;
    return bits;
}

[[QUORVANE_AVX512]] std::int64_t CountBlackRowAvx512(const std::uint8_t* p, std::int64_t pixels) {
    constexpr int kPixels = 64;
    constexpr int kVectorBytes = 64;
    constexpr int kSelect = 0xCA;  // a ? b : c, bit by bit
    const __m512i fromFirst = _mm512_movm_epi8(PixelStartBits(0));
    const __m512i fromThird = _mm512_movm_epi8(PixelStartBits(2 * kVectorBytes));
    std::int64_t count = 0;
    std::int64_t x = 0;
    for (; x + kPixels <= pixels; x += kPixels, p += kPixels * kBytesPerPixel) {
        const __m512i first = _mm512_loadu_si512(p);
        const __m512i second = _mm512_loadu_si512(p + kVectorBytes);
        const __m512i third = _mm512_loadu_si512(p + 2 * kVectorBytes);
        // The third vector's pixels end within it, so what follows it never matters.
        __m512i judged = _mm512_ternarylogic_epi64(fromFirst, OrOfThree512(first, second),
                                                   OrOfThree512(second, third), kSelect);
        judged = _mm512_ternarylogic_epi64(fromThird, OrOfThree512(third, third), judged, kSelect);
        count += __builtin_popcountll(_mm512_testn_epi8_mask(judged, judged));
    }
    return count + VectorBlocks<32>::CountRow(p, pixels - x);
}
#undef QUORVANE_AVX512

bool RunsAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

bool RunsAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

constexpr Implementation kImplementations[] = {
    {"avx512", &CountBlackRowAvx512, &RunsAvx512},
    {"avx2", &CountBlackRowAvx2, &RunsAvx2},
    {"sse2", &CountBlackRowSse2, &RunsAnywhere},
    {"scalar", &CountBlackScalar, &RunsAnywhere},
};
#else
constexpr Implementation kImplementations[] = {
    {"scalar", &CountBlackScalar, &RunsAnywhere},
};
#endif

}  // namespace

std::span<const Implementation> Implementations() {
    return kImplementations;
}

RowCounter Fastest() {
    for (const Implementation& implementation : kImplementations) {
        if (implementation.runsHere()) return implementation.count;
    }
    return &CountBlackScalar;
}

}  // namespace black_rows
