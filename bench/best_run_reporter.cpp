/*
 * Keeps the lowest time per iteration for each benchmark function while passing every run on to
 * the normal console output.
 */
#include "bench/best_run_reporter.h"

#include <algorithm>

namespace bench_support {

void BestRunReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
            // The accumulated time covers all iterations: 2 s over 1000 iterations gives 0.002 s.
            const double seconds = run.real_accumulated_time / double(run.iterations);
            const auto [entry, added] = best_.emplace(run.run_name.function_name, seconds);
            if (!added) entry->second = std::min(entry->second, seconds);
        }
    ConsoleReporter::ReportRuns(runs);
}

double BestRunReporter::best(const std::string& name) const {
    const auto found = best_.find(name);
    return found == best_.end() ? -1.0 : found->second;
}

}  // namespace bench_support
