#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Starts Google Benchmark with the repetitions of all cases interleaved in random order, so that a
// busy moment of the shared machine falls on the bare library and on ours alike; a flag on the
// command line still wins, as later flags do.
inline void initializeInterleaved(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}

// The "min" statistic: the fastest repetition, the one other work on the machine disturbed least.
inline double fastestRepetition(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

// How every comparison here is measured: three iterations a repetition in milliseconds of wall
// time, `repetitions` repetitions reported only as their statistics, with "min" among them.
template <int repetitions>
void timedRepetitions(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3)
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", fastestRepetition)
        ->DisplayAggregatesOnly();
}
