#include "results/bench_results.h"

#include <mutex>

namespace {

// Set on the user-interface thread at start-up; read where a run ends.
std::mutex g_benchResultsMutex;
BenchResults g_benchResults;

}  // namespace

void UseBenchResults(const BenchResults& results) {
    const std::lock_guard lock(g_benchResultsMutex);
    g_benchResults = results;
}

BenchResults CurrentBenchResults() {
    const std::lock_guard lock(g_benchResultsMutex);
    return g_benchResults;
}
