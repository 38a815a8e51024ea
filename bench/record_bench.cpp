// Writing a long run's record (run.json and run.html) against saving one
// five-megapixel capture. Prints `ratio run_record_10000_cycles_vs_5mp_save
// <value>`: the record of 10,000 open/close cycles must take less time than
// 20 saves.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/long_run_record.h"
#include "bench/taking_turns.h"
#include "camtests/test_registry.h"
#include "capture/image_writer.h"
#include "capture/thumbnail.h"
#include "platform/wintypes.h"
#include "records/run_report.h"

namespace {

constexpr int kCycles = 10000;
constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
constexpr const char* kRatioCounter = "ratio";

struct Frame {
    BITMAPINFOHEADER header{};
    std::vector<unsigned char> bytes;
};

// A camera-like picture: gradients and noise, so that the JPEG works as hard as on a real one.
Frame MakePicture() {
    Frame frame;
    frame.header.biSize = 40;
    frame.header.biWidth = kWidth;
    // A positive height makes this a bottom-up bitmap, so y = 0 below is the bottom row of the
    // picture.
    frame.header.biHeight = kHeight;
    frame.header.biPlanes = 1;
    frame.header.biBitCount = 24;
    // Rows are rounded up to a multiple of 4 bytes: 2592 * 3 = 7776 stays 7776, while a width of
    // 2593 would give 7779 and round to 7780.
    const std::size_t stride = (kWidth * 3 + 3) & ~3;
    frame.header.biSizeImage = static_cast<DWORD>(stride * kHeight);
    frame.bytes.resize(stride * kHeight);
    // The fixed seed gives the same noise, and so the same JPEG work, on each run of one build.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = frame.bytes.data() + y * stride + 3 * x;
            // Multiplying before dividing keeps the integer gradient; x / kWidth alone would be 0
            // in every column. At x = 1296 the value is 40 + 75 = 115 before the noise.
            p[0] =
                static_cast<unsigned char>(std::clamp(40 + 150 * x / kWidth + noise(rng), 0, 255));
            p[1] =
                static_cast<unsigned char>(std::clamp(60 + 120 * y / kHeight + noise(rng), 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp(90 + noise(rng), 0, 255));
        }
    }
    return frame;
}

// The record of a 10,000-cycle open/close run with a capture a cycle and a
// full contact sheet.
RunRecord MakeLongRecord(const Frame& frame, const QString& folder) {
    RunRecord record = bench::LongOpenCloseRecord(kCycles, folder);
    const Thumbnail thumbnail = MakeThumbnail(frame.bytes.data(), frame.header);
    // Spreads the sheet evenly over the run. The index counts captures from 0 and cycles count
    // from 1, so index 0 belongs to cycle 1, whose file name starts with "0_". One thumbnail
    // serves every entry.
    for (std::size_t i = 0; i < CaptureLog::kSheetSize; ++i) {
        const std::size_t index = i * (kCycles / CaptureLog::kSheetSize);
        const int cycle = static_cast<int>(index) + 1;
        record.sheet.push_back({index, bench::LongRunCaptureName(cycle), cycle,
                                bench::LongRunCycleFailed(cycle), thumbnail});
    }
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const Frame frame = MakePicture();
    const RunRecord record = MakeLongRecord(frame, dir.path());
    const std::string capture = QDir(dir.path()).filePath("capture.jpg").toStdString();

    // Registering only stores the lambda; it runs inside RunAndPrintRatios below. What it captures
    // by reference must therefore live until that call returns, the temporary folder included.
    benchmark::RegisterBenchmark("run_record_vs_5mp_save", [&](benchmark::State& state) {
        auto writeRecord = [&] {
            bool written = true;
            for (const QString& name : RunRecordFileNames()) {
                // The write stands before "&& written" so that one failed file does not skip the
                // ones after it.
                written =
                    WriteRunReport(record, QDir(dir.path()).filePath(name), nullptr) && written;
            }
            return written;
        };
        auto save = [&] { return SaveImageFile(capture, frame.bytes.data(), frame.header); };
        bench::TakingTurns turns;
        for (auto _ : state) {
            if (!turns.Run(writeRecord, save)) {
                state.SkipWithError("writing failed");
                // SkipWithError does not leave the loop by itself.
                break;
            }
        }
        turns.Report(state, "record", "save", kRatioCounter);
        // Read after the loop, so the size is that of the last page written and the lookup is not
        // timed.
        state.counters["html_bytes"] =
            static_cast<double>(QFileInfo(QDir(dir.path()).filePath("run.html")).size());
    })->Unit(benchmark::kMillisecond);

    return bench::RunAndPrintRatios(
        argc, argv, {},
        {{"run_record_10000_cycles_vs_5mp_save", "run_record_vs_5mp_save", kRatioCounter}});
}
