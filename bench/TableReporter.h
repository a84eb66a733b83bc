#pragma once
// A console reporter that also keeps every run's time per iteration (in the
// run's time unit, ns here), so a benchmark program can print its ratio table.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace nocteva::bench {

class TTableReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override
    {
        return Quiet || ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        if (!Quiet)
            ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> Times;
    // Keeps the times without printing them.
    bool Quiet = false;
};

} // namespace nocteva::bench
