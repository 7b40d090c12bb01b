/*
 * Gives benchmarks a hidden GL window and a console reporter that remembers the fastest run of
 * each benchmark. The reporter collects times as the library hands it runs, so best() is useful
 * only after the benchmarks have run.
 */
#include "bench/benchmark_support.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/gl/gl_core.h"

namespace bench_support {

std::unique_ptr<platform::GlWindow> openHiddenContext(std::string& error, int width, int height) {
    platform::WindowConfig config;
    config.title = "ppl benchmark";
    config.width = width;
    config.height = height;
    config.hidden = true;
    auto window = platform::GlWindow::create(config, error);
    if (!window && !std::getenv("SDL_VIDEODRIVER")) {
        // Set only when the user chose no driver. It changes the environment of the whole process,
        // so later windows use the offscreen driver too.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = platform::GlWindow::create(config, error);
    }
    if (window && !loadGlCore(platform::glProcAddress)) {
        error = "core GL entry points missing";
        window.reset();
    }
    return window;
}

void BestRunReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
            const double seconds = run.real_accumulated_time / double(run.iterations);
            // emplace leaves an existing entry alone, so a repetition of the same function goes on
            // to the minimum below.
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
