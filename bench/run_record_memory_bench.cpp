// The program's resident memory over a 100,000-cycle open/close run on the
// small simulated bench (clock sped up), from cycle 1,000 to its exit, the
// writing and storing of its record included. Prints
// `ratio run_record_100000_cycles_rss_growth_mb <value>`: the highest
// resident memory after cycle 1,000 less that at cycle 1,000, in MB (at most
// 2); and `ratio run_record_100000_cycles_run_json_vs_1mb <value>`: run.json's
// size against 1 MB (under 1). Other figures follow on lines of their own.
// Takes several minutes; a first argument other than 100000 runs fewer cycles.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/program_memory.h"

namespace {

constexpr int kCycles = 100000;
constexpr int kBaselineCycle = 1000;
constexpr int kClockSpeedup = 20000;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int cycles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : kCycles;
    QTemporaryDir dir;
    if (!dir.isValid() || cycles < kBaselineCycle) return 1;
    const bench::ProgramMemory memory =
        bench::RunAndSampleMemory(dir, bench::ProgramEnvironment(dir, kClockSpeedup),
                                  {"--run", "open-close", "--times", QString::number(cycles),
                                   "--output", dir.filePath("runs")},
                                  cycles, kBaselineCycle);
    if (!memory.Measured()) {
        std::fprintf(stderr, "the run failed (exit %d, %d cycles seen)\n", memory.exitCode,
                     memory.lastCycle);
        return 1;
    }
    const QStringList folders =
        QDir(dir.filePath("runs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (folders.size() != 1) return 1;
    const QDir folder(dir.filePath("runs/" + folders.first()));
    const auto size = [&folder](const char* name) {
        return QFileInfo(folder.filePath(QLatin1String(name))).size();
    };
    std::printf("rss at cycle %d: %.1f MB; last sampled: %.1f MB; highest after: %.1f MB\n",
                kBaselineCycle, bench::Mb(memory.atBaselineKb), bench::Mb(memory.lastKb),
                bench::Mb(memory.highestKb));
    std::printf("from the last cycle to the exit (record written and stored): %.1f s\n",
                memory.afterLastCycleSeconds);
    std::printf("run.json %lld bytes, run.html %lld, cycles.jsonl %lld, captures.jsonl %lld\n",
                size("run.json"), size("run.html"), size("cycles.jsonl"), size("captures.jsonl"));
    std::printf("ratio run_record_100000_cycles_rss_growth_mb %.3f\n", memory.GrowthMb());
    std::printf("ratio run_record_100000_cycles_run_json_vs_1mb %.3f\n",
                static_cast<double>(size("run.json")) / (1024.0 * 1024.0));
    return 0;
}
