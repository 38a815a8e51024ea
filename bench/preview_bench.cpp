// The preview stretch must cost the user-interface thread far less than a frame:
// stretching a 3840 x 2160 frame into a 650 x 550 preview, against one memcpy
// of that frame.
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "platform/stretch.h"
#include "platform/wintypes.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
// A 24-bit row takes 3840 * 3 = 11520 bytes, already a multiple of 4, so the rows carry no
// padding.
const std::size_t kStride = DibStride(kWidth);
const std::size_t kBytes = kStride * kHeight;

// Filled on the first call and kept, so both benchmarks read the same bytes.
std::vector<std::uint8_t>& Frame() {
    static std::vector<std::uint8_t> frame = [] {
        std::vector<std::uint8_t> f(kBytes);
        // The shift term moves the pattern on by one every 512 bytes; without it the bytes would
        // repeat every 256. Byte 0 is 0 and byte 512 is 1.
        for (std::size_t i = 0; i < f.size(); ++i)
            f[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
        return f;
    }();
    return frame;
}

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<std::uint8_t> copy(kBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), Frame().data(), kBytes);
        // Nothing reads the copy, so without these two calls the compiler could drop it.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_StretchIntoPreview(benchmark::State& state) {
    std::vector<std::uint32_t> preview(650 * 550);
    const StretchSource source{Frame().data(), kWidth, kHeight, kStride};
    const StretchTarget target{preview.data(), 650, 550, 650};
    for (auto _ : state) {
        StretchBottomUpBgr(source, target);
        benchmark::DoNotOptimize(preview.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StretchIntoPreview)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The last two strings are the function names as BENCHMARK registers them; renaming a function
    // means changing its string here.
    return bench::RunAndPrintRatios(argc, argv,
                                    {{"preview_stretch_3840x2160_to_650x550_vs_memcpy",
                                      "BM_StretchIntoPreview", "BM_MemcpyFrame"}});
}
