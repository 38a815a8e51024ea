// Runs the registered benchmarks and prints, for each pair (subject, reference),
// "ratio <name> <subject time / reference time>" on a line of its own.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct RatioPair {
    std::string name;       // printed name of the ratio
    std::string subject;    // benchmark name of the measured cost
    std::string reference;  // benchmark name of the reference measured in the same run
};

// Keeps each run's real time per iteration while the console reporter prints as usual.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // No colour codes, so that each ratio line stands alone.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // Seconds per iteration, whatever time unit each benchmark prints in.
                times[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

inline int RunAndPrintRatios(int argc, char** argv, const std::vector<RatioPair>& pairs) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int missing = 0;
    for (const RatioPair& pair : pairs) {
        auto s = reporter.times.find(pair.subject);
        auto r = reporter.times.find(pair.reference);
        if (s == reporter.times.end() || r == reporter.times.end() || r->second <= 0) {
            ++missing;
            continue;
        }
        std::printf("ratio %s %.3f\n", pair.name.c_str(), s->second / r->second);
    }
    benchmark::Shutdown();
    return missing ? 1 : 0;
}

}  // namespace bench
