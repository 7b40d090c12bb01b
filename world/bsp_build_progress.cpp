#include "world/bsp_build_progress.h"

#include <algorithm>

namespace {

// Often enough for a window to stay answering and a progress bar to move smoothly.
constexpr std::chrono::milliseconds ReportInterval{10};

}  // namespace

BspBuildProgress::BspBuildProgress(const std::function<bool(double)>& hook, size_t polygons)
    : hook_(hook), total_(uint64_t(polygons) * PolygonWeight), builder_(std::this_thread::get_id()) {}

void BspBuildProgress::place(uint64_t weight) {
    if (!hook_) return;
    placed_.fetch_add(weight, std::memory_order_relaxed);
    if (onBuildingThread() && std::chrono::steady_clock::now() >= nextReportTime_) report();
}

bool BspBuildProgress::report() {
    if (stopped()) return false;
    if (!hook_) return true;
    nextReportTime_ = std::chrono::steady_clock::now() + ReportInterval;
    // Nothing to place is all placed.
    const double share =
        total_ == 0 ? 1.0 : double(placed_.load(std::memory_order_relaxed)) / double(total_);
    if (hook_(share)) return true;
    stopped_.store(true, std::memory_order_relaxed);
    return false;
}

void BspBuildProgress::jobDone() {
    {
        std::lock_guard lock(jobsMutex_);
        ++jobsDone_;
    }
    jobsChanged_.notify_one();
}

void BspBuildProgress::awaitJobs(size_t count) {
    if (!hook_) return;  // the worker pool waits for them anyway
    std::unique_lock lock(jobsMutex_);
    while (!jobsChanged_.wait_for(lock, ReportInterval, [&] { return jobsDone_ >= count; })) {
        lock.unlock();
        report();
        lock.lock();
    }
}
