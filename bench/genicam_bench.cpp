// Cost of pulling one 2048 x 2048 frame of Aravis' fake camera (Fake interface
// only, no network) into the 24-bit frame layout, against a memcpy of that 24-bit
// frame, the two timed in turns within each iteration. The wait for the camera's
// next frame is not timed. Prints "ratio genicam_convert_<format>_vs_memcpy <x>"
// for Mono8 and BayerRG8.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/taking_turns.h"
#include "nimbrel/camera_sources.h"
#include "nimbrel/genicam/genicam_control.h"
#include "nimbrel/nimbrel.h"

namespace {

constexpr unsigned kSide = 2048;
constexpr const char* kRatioCounter = "convert_over_memcpy";
const std::size_t kFrameBytes = DibStride(kSide) * kSide;

// Until the camera has a frame not pulled yet; false after a generous bound.
bool WaitForFrame(HNimbrel h) {
    for (int i = 0; i < 5000; ++i) {
        FrameInfo info{};
        if (Nimbrel_PullImageV2(h, nullptr, 24, &info) >= 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void RegisterFor(const std::string& format) {
    benchmark::RegisterBenchmark(("genicam_convert/" + format).c_str(), [=](benchmark::State&
                                                                                state) {
        const HNimbrel h = Nimbrel_Open(u"Fake_1");
        if (!h || !nimbrel::genicam::UsePixelFormat(h, format.c_str()) ||
            Nimbrel_put_eSize(h, 0) < 0 || Nimbrel_StartPullModeWithWndMsg(h, nullptr, 0) < 0) {
            state.SkipWithError("the fake camera did not start");
            if (h) Nimbrel_Close(h);
            return;
        }
        std::vector<std::uint8_t> frame(kFrameBytes), copy(kFrameBytes);
        std::vector<std::uint8_t> converted(kFrameBytes, 0x5A);
        FrameInfo info{};
        auto pull = [&] {
            const bool pulled = Nimbrel_PullImageV2(h, frame.data(), 24, &info) >= 0 &&
                                info.width == kSide && info.height == kSide;
            benchmark::DoNotOptimize(frame.data());
            benchmark::ClobberMemory();
            return pulled;
        };
        auto memcpyFrame = [&] {
            std::memcpy(copy.data(), converted.data(), kFrameBytes);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            return true;
        };
        bench::TakingTurns turns;
        for (auto _ : state) {
            if (!WaitForFrame(h) || !turns.Run(pull, memcpyFrame)) {
                state.SkipWithError("no frame");
                break;
            }
        }
        turns.Report(state, "convert", "memcpy", kRatioCounter);
        Nimbrel_Close(h);
    })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    nimbrel::UseCameraSources({false, false, true});
    std::vector<bench::MeasuredRatio> measured;
    for (const char* format : {"Mono8", "BayerRG8"}) {
        RegisterFor(format);
        measured.push_back({std::string("genicam_convert_") + format + "_vs_memcpy",
                            std::string("genicam_convert/") + format, kRatioCounter});
    }
    return bench::RunAndPrintRatios(argc, argv, {}, measured);
}
