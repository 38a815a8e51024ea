// A subject and its reference timed in turns within each benchmark iteration,
// each first every other time, so that both meet the same speed of the
// machine and the same state of its caches. Their ratio goes to a counter.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace bench {

class TakingTurns {
public:
    // Runs both once, in this iteration's order; false as soon as one fails.
    template <class Subject, class Reference>
    bool Run(Subject&& subject, Reference&& reference) {
        m_bSubjectFirst = !m_bSubjectFirst;
        return m_bSubjectFirst ? Timed(m_subject, subject) && Timed(m_reference, reference)
                               : Timed(m_reference, reference) && Timed(m_subject, subject);
    }

    // Sets "<subject>_us" and "<reference>_us" (per iteration) and `ratioCounter`
    // (subject time over reference time) on the benchmark.
    void Report(benchmark::State& state, const std::string& subject, const std::string& reference,
                const std::string& ratioCounter) const {
        const double iterations =
            static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        auto microseconds = [&](Clock::duration d) {
            return std::chrono::duration<double, std::micro>(d).count() / iterations;
        };
        state.counters[subject + "_us"] = microseconds(m_subject);
        state.counters[reference + "_us"] = microseconds(m_reference);
        if (m_reference.count() > 0) {
            state.counters[ratioCounter] = std::chrono::duration<double>(m_subject) /
                                           std::chrono::duration<double>(m_reference);
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    template <class Work>
    static bool Timed(Clock::duration& total, Work& work) {
        const auto start = Clock::now();
        const bool done = work();
        total += Clock::now() - start;
        return done;
    }

    Clock::duration m_subject{};
    Clock::duration m_reference{};
    bool m_bSubjectFirst = false;
};

}  // namespace bench
