#pragma once
// What several benchmarks share: a hidden GL context, and the best time of each benchmark
// for the summary tables some of them print after the run.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl_window.h"

namespace bench_support {

// A small hidden window with a current context and the core table loaded; without a display
// it falls back to SDL's offscreen driver. Null, with the reason in error, when neither works.
std::unique_ptr<platform::GlWindow> openHiddenContext(std::string& error, int width = 32, int height = 32);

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
