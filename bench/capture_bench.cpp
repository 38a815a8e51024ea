// Saving a frame as JPEG against compressing it into memory, the black-frame
// rule in its worst case, the checks every capture gets and the following of
// every live frame, against copying the frame. Prints `ratio <name> <value>`.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/taking_turns.h"
#include "capture/black_frame.h"
#include "capture/capture_checks.h"
#include "capture/image_writer.h"
#include "capture/stream_checks.h"
#include "platform/wintypes.h"

namespace {

struct Frame {
    BITMAPINFOHEADER header{};
    std::size_t stride = 0;
    std::vector<unsigned char> bytes;
};

BITMAPINFOHEADER MakeHeader(int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(DibStride(width) * height);
    return header;
}

// A camera-like picture: smooth gradients in each channel plus sensor noise.
Frame MakePicture(int width, int height) {
    Frame frame{MakeHeader(width, height), DibStride(width), {}};
    frame.bytes.assign(frame.stride * height, 0);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = frame.bytes.data() + y * frame.stride;
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const double base[3] = {40 + 150 * u, 60 + 120 * v + 30 * std::sin(8 * u),
                                    200 - 140 * u * v};
            for (int c = 0; c < 3; ++c) {
                row[3 * x + c] =
                    static_cast<unsigned char>(std::clamp(base[c] + noise(rng), 1.0, 255.0));
            }
        }
    }
    return frame;
}

// The picture with exactly half of its pixels black, scattered at random: the
// count never passes the threshold, so the rule reads every pixel.
Frame MakeHalfBlack(int width, int height) {
    Frame frame = MakePicture(width, height);
    std::vector<int> order(static_cast<std::size_t>(width) * height);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    order.resize(order.size() / 2);
    for (int index : order) {
        std::memset(frame.bytes.data() + (index / width) * frame.stride + 3 * (index % width), 0,
                    3);
    }
    return frame;
}

constexpr const char* kRatioCounter = "ratio";

// The reference: a memcpy of the frame into `copy`.
auto CopyOf(const Frame& frame, std::vector<unsigned char>& copy) {
    return [&frame, &copy] {
        std::memcpy(copy.data(), frame.bytes.data(), frame.bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        return true;
    };
}

std::string SizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

void RegisterFor(int width, int height, const std::string& folder) {
    const std::string size = SizeName(width, height);

    // SaveImageFile against TurboJPEG compressing the same frame into memory.
    // A new file each time, as the tests write them; removing it is not counted.
    benchmark::RegisterBenchmark(("save_vs_compress_jpeg/" + size).c_str(), [=](benchmark::State&
                                                                                    state) {
        const Frame frame = MakePicture(width, height);
        const std::string path = folder + "/" + size + ".jpg";
        tjhandle handle = tjInitCompress();
        const unsigned long capacity = tjBufSize(width, height, TJSAMP_420);
        unsigned char* out = tjAlloc(static_cast<int>(capacity));
        auto save = [&] { return SaveImageFile(path, frame.bytes.data(), frame.header); };
        auto compress = [&] {
            unsigned long outSize = capacity;
            const bool done =
                tjCompress2(handle, frame.bytes.data(), width, static_cast<int>(frame.stride),
                            height, TJPF_BGR, &out, &outSize, TJSAMP_420, 75,
                            TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC) == 0;
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
            return done;
        };
        bench::TakingTurns turns;
        for (auto _ : state) {
            if (!turns.Run(save, compress)) {
                state.SkipWithError("saving or compressing failed");
                break;
            }
            std::remove(path.c_str());
        }
        tjFree(out);
        tjDestroy(handle);
        turns.Report(state, "save", "compress", kRatioCounter);
    })->Unit(benchmark::kMillisecond);

    // The black-frame rule on the half-black frame against a memcpy of it.
    benchmark::RegisterBenchmark(("black_worst_vs_memcpy/" + size).c_str(), [=](benchmark::State&
                                                                                    state) {
        const Frame frame = MakeHalfBlack(width, height);
        std::vector<unsigned char> copy(frame.bytes.size(), 1);
        auto check = [&] {
            bool black = IsBlackFrame(frame.bytes.data(), frame.header);
            benchmark::DoNotOptimize(black);
            return true;
        };
        auto memcpyFrame = CopyOf(frame, copy);
        bench::TakingTurns turns;
        for (auto _ : state) turns.Run(check, memcpyFrame);
        turns.Report(state, "black", "memcpy", kRatioCounter);
    })->Unit(benchmark::kMicrosecond);

    // Every check a capture gets as it is saved (size, repeat, incomplete mark)
    // against a memcpy of the frame. Each capture is compared with the one
    // before at its size, as in a run.
    benchmark::RegisterBenchmark(("capture_checks_vs_memcpy/" + size).c_str(), [=](benchmark::State&
                                                                                       state) {
        const Frame frame = MakePicture(width, height);
        std::vector<unsigned char> copy(frame.bytes.size(), 1);
        CaptureChecks checks;
        std::uint32_t number = 0;
        auto check = [&] {
            if (checks.Count() >= 1024) checks.Reset();  // a long run's worth
            CaptureRecord record;
            record.cycle = static_cast<int>(++number);
            record.asked =
                record.made = {static_cast<unsigned>(width), static_cast<unsigned>(height)};
            record.frameNumber = number;
            record.timestampUs = number;
            const bool repeated =
                checks.Check(record, frame.bytes.data(), frame.bytes.size()).repeated;
            benchmark::DoNotOptimize(repeated);
            return true;
        };
        auto memcpyFrame = CopyOf(frame, copy);
        bench::TakingTurns turns;
        for (auto _ : state) turns.Run(check, memcpyFrame);
        turns.Report(state, "checks", "memcpy", kRatioCounter);
    })->Unit(benchmark::kMicrosecond);

    // Following one live frame on its number and time stamp, as every run
    // does with each frame it pulls, against a memcpy of the frame. Now and
    // then a number is skipped and a time runs backwards, so that every path
    // is taken.
    benchmark::RegisterBenchmark(("stream_checks_vs_memcpy/" + size).c_str(), [=](benchmark::State&
                                                                                      state) {
        const Frame frame = MakePicture(width, height);
        std::vector<unsigned char> copy(frame.bytes.size(), 1);
        StreamChecks stream;
        std::uint64_t number = 0;
        std::uint64_t timeUs = 0;
        auto follow = [&] {
            number += number % 97 == 0 ? 2 : 1;
            timeUs += number % 89 == 0 ? 0 : 40000;
            stream.Follow({.number = number, .timeUs = timeUs, .statedIntervalUs = 40000});
            if (number % 50 == 0) stream.CycleEnded();
            benchmark::ClobberMemory();
            return true;
        };
        auto memcpyFrame = CopyOf(frame, copy);
        bench::TakingTurns turns;
        for (auto _ : state) turns.Run(follow, memcpyFrame);
        turns.Report(state, "follow", "memcpy", kRatioCounter);
    })->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "capture_bench_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;

    std::vector<bench::MeasuredRatio> measured;
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{2592, 1944}}) {
        RegisterFor(width, height, folder);
        const std::string size = SizeName(width, height);
        measured.push_back(
            {"save_jpeg_vs_compress_" + size, "save_vs_compress_jpeg/" + size, kRatioCounter});
        measured.push_back(
            {"black_worst_vs_memcpy_" + size, "black_worst_vs_memcpy/" + size, kRatioCounter});
        measured.push_back({"capture_checks_vs_memcpy_" + size, "capture_checks_vs_memcpy/" + size,
                            kRatioCounter});
        measured.push_back({"stream_checks_per_frame_vs_memcpy_" + size,
                            "stream_checks_vs_memcpy/" + size, kRatioCounter});
    }
    const int result = bench::RunAndPrintRatios(argc, argv, {}, measured);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
