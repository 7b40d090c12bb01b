#pragma once
// The best time of each benchmark, for the summary tables some benchmarks print after the run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench_support {

// The console report, also keeping each benchmark's best seconds per iteration over its
// repetitions: on a shared machine the slower ones measure the neighbours.
class BestRunReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Seconds per iteration of the named benchmark, -1 when it did not run.
    double best(const std::string& name) const;

private:
    std::map<std::string, double> best_;
};

}  // namespace bench_support
