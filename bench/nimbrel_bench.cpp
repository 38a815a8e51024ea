// Cost of making and pulling one full-size frame (2592 x 1944) against one memcpy of
// that frame, measured in the same run. Prints "ratio nimbrel_make_pull_vs_memcpy <x>".
#include <benchmark/benchmark.h>

#include "bench/bench_ratio.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "nimbrel/nimbrel.h"
#include "nimbrel/sim/simulation.h"

namespace {

constexpr unsigned kWidth = 2592;
constexpr unsigned kHeight = 1944;
const std::size_t kFrameBytes = DibStride(kWidth) * kHeight;

void MakeAndPull(benchmark::State& state) {
    nimbrel::sim::ResetBench();
    CameraEntry entries[NIMBREL_MAX];
    Nimbrel_EnumV2(entries);
    const HNimbrel h = Nimbrel_Open(entries[0].id);
    // Trigger mode keeps the producer idle: every frame is made here.
    Nimbrel_put_AutoExpoEnable(h, 0);
    Nimbrel_put_eSize(h, 0);
    Nimbrel_put_Option(h, NIMBREL_OPTION_TRIGGER, 1);
    Nimbrel_StartPullModeWithWndMsg(h, nullptr, 0);
    std::vector<std::uint8_t> buffer(kFrameBytes);
    FrameInfo info{};
    auto makeAndPull = [&] {
        return nimbrel::sim::MakeFrameNow(h) &&
               Nimbrel_PullImageV2(h, buffer.data(), 24, &info) >= 0 && info.width == kWidth;
    };
    // The camera's first frame also prepares its scene; steady frames are what counts.
    if (!makeAndPull()) state.SkipWithError("no frame");
    for (auto _ : state) {
        if (!makeAndPull()) {
            state.SkipWithError("no frame");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    Nimbrel_Close(h);
}
BENCHMARK(MakeAndPull)->Unit(benchmark::kMillisecond);

void Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> source(kFrameBytes, 0x5A), target(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFrameBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAndPrintRatios(argc, argv,
                                    {{"nimbrel_make_pull_vs_memcpy", "MakeAndPull", "Memcpy"}});
}
