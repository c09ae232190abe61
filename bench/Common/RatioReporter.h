// A console reporter that also remembers each benchmark's items per second, so a benchmark program can
// print the throughput ratio of two benchmarks after the run.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            auto counter = run.counters.find("items_per_second");
            if (counter != run.counters.end() && run.run_type == Run::RT_Iteration)
                m_itemsPerSecond[run.benchmark_name()] = counter->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "name: N items/s, baseline: M items/s, ratio baseline/name = R" for each pair that ran.
    void printRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        std::printf("\nThroughput ratios (baseline items/s divided by measured items/s; 1.0 = as fast):\n");
        for (const auto& [measured, baseline] : pairs) {
            auto m = m_itemsPerSecond.find(measured);
            auto b = m_itemsPerSecond.find(baseline);
            if (m == m_itemsPerSecond.end() || b == m_itemsPerSecond.end() || m->second <= 0)
                continue;
            std::printf("  %-48s %14.0f items/s | %-36s %14.0f items/s | ratio %.2f\n", measured.c_str(), m->second,
                        baseline.c_str(), b->second, b->second / m->second);
        }
    }

private:
    std::map<std::string, double> m_itemsPerSecond;
};

// main() for a benchmark program that reports ratios of the given (measured, baseline) pairs.
inline int runWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
