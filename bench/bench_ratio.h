// Runs the registered benchmarks and prints, for each pair (subject, reference),
// "ratio <name> <subject time / reference time>" on a line of its own, and
// likewise each ratio a benchmark measures itself.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A ratio one benchmark measures itself, subject and reference taking turns
// within each iteration, and keeps in a counter of its own.
struct MeasuredRatio {
    std::string name;       // printed name of the ratio
    std::string benchmark;  // benchmark name
    std::string counter;    // the counter holding the ratio
};

// Keeps each repetition's real time per iteration while the console reporter prints as usual.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // No colour codes, so that each ratio line stands alone.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations <= 0) continue;
            // Seconds per iteration as printed, whatever time unit each benchmark uses.
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                m_repetitions[name].push_back(seconds);
                for (const auto& [counter, value] : run.counters) {
                    m_repetitions[name + ":" + counter].push_back(value.value);
                }
            } else if (run.aggregate_name == "median") {
                m_medians[name] = seconds;
                for (const auto& [counter, value] : run.counters) {
                    m_medians[name + ":" + counter] = value.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median over the repetitions of the time per iteration of benchmark
    // `name`, or of its counter when `name` is "<benchmark>:<counter>"; 0 if
    // it never ran.
    double Median(const std::string& name) const {
        if (auto median = m_medians.find(name); median != m_medians.end()) return median->second;
        auto found = m_repetitions.find(name);
        if (found == m_repetitions.end() || found->second.empty()) return 0;
        std::vector<double> times = found->second;
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_repetitions;
    std::map<std::string, double> m_medians;
};

// Many short repetitions run in random order, so that a subject and its
// reference meet the same drift of the machine (a virtual machine's speed can
// change by a third within a minute); the ratio compares their medians, and
// only the aggregates are printed. Flags given on the command line come after
// these and win.
inline int RunAndPrintRatios(int argc, char** argv, const std::vector<RatioPair>& pairs,
                             const std::vector<MeasuredRatio>& measured = {}) {
    static char repetitions[] = "--benchmark_repetitions=15";
    static char minTime[] = "--benchmark_min_time=0.1";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
    std::vector<char*> args{argv[0], repetitions, minTime, interleaving, aggregatesOnly};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int missing = 0;
    for (const RatioPair& pair : pairs) {
        const double subject = reporter.Median(pair.subject);
        const double reference = reporter.Median(pair.reference);
        if (subject <= 0 || reference <= 0) {
            ++missing;
            continue;
        }
        std::printf("ratio %s %.3f\n", pair.name.c_str(), subject / reference);
    }
    for (const MeasuredRatio& ratio : measured) {
        const double value = reporter.Median(ratio.benchmark + ":" + ratio.counter);
        if (value <= 0) {
            ++missing;
            continue;
        }
        std::printf("ratio %s %.3f\n", ratio.name.c_str(), value);
    }
    benchmark::Shutdown();
    return missing ? 1 : 0;
}

}  // namespace bench
