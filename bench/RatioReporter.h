#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Prints the usual table and keeps each benchmark's aggregate times ("median", and any statistic the
// benchmark adds, such as "min"; a benchmark run once counts as its own median), so that a program
// can print the ratios it is judged by.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (single) {
                times[{run.run_name.function_name, "median"}] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Aggregate) {
                times[{run.run_name.function_name, run.aggregate_name}] = run.GetAdjustedRealTime();
            }
        }
    }

    std::optional<double> time(const std::string& name, const std::string& aggregate = "median") const
    {
        const auto found = times.find({name, aggregate});
        return found == times.end() ? std::nullopt : std::optional<double>(found->second);
    }

private:
    std::map<std::pair<std::string, std::string>, double> times;
};
