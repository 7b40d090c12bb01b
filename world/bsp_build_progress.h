#pragma once
// How far a tree build has come, shared by the threads that build it, and the caller's hook
// (BspBuildOptions::progress) that hears of it and may stop the build; the build stops itself the
// same way when it cannot go on (out of memory, past its budget of polygons).
//
// Every input polygon weighs PolygonWeight; a cut shares its polygon's weight between the two
// pieces (halves, rounded apart so that none is lost), and a polygon's weight counts as placed
// once it holds a node. The placed share therefore never falls and is exactly 1 at the end.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class BspBuildProgress {
public:
    static constexpr uint64_t PolygonWeight = uint64_t(1) << 32;

    // Reports go to hook (which may be empty) on the thread that makes this object, about every
    // 10 ms while polygons are placed.
    BspBuildProgress(const std::function<bool(double)>& hook, size_t polygons);

    static void shareWeight(uint64_t whole, uint64_t& back, uint64_t& front) {
        back = whole / 2;
        front = whole - back;
    }

    // A node now holds weight; on the building thread this may call the hook.
    void place(uint64_t weight);
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
    // Stops the build from any of its threads; the hook is not called again.
    void halt() { stopped_.store(true, std::memory_order_relaxed); }
    // Calls the hook now (on the building thread only); false once it has asked to stop or the
    // build was halted.
    bool report();

    // A job of the threaded build is finished; the building thread waits for them all here,
    // still reporting, while the workers build.
    void jobDone();
    void awaitJobs(size_t count);

private:
    bool onBuildingThread() const { return std::this_thread::get_id() == builder_; }

    const std::function<bool(double)>& hook_;
    const uint64_t total_;
    const std::thread::id builder_;
    std::atomic<uint64_t> placed_{0};
    std::atomic<bool> stopped_{false};
    std::chrono::steady_clock::time_point nextReportTime_;  // the building thread's alone
    std::mutex jobsMutex_;
    std::condition_variable jobsChanged_;
    size_t jobsDone_ = 0;
};
