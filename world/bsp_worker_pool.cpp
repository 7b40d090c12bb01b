/*
 * A run publishes a pointer to the caller's task and a new generation number under the mutex. Each
 * worker that sees the number change runs the task unlocked, then counts busy_ down, and run
 * returns only at zero, so the task outlives its use.
 */
#include "world/bsp_worker_pool.h"

BspWorkerPool::BspWorkerPool(unsigned threads) {
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { serve(); });
}

BspWorkerPool::~BspWorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void BspWorkerPool::run(const std::function<void()>& task) {
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        busy_ = unsigned(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    task();
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
    task_ = nullptr;
}

void BspWorkerPool::serve() {
    // Starting at 0 lets a thread that first waits after run has already notified still find
    // generation 1 and take part.
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        const std::function<void()>* task = task_;
        lock.unlock();
        (*task)();
        lock.lock();
        if (--busy_ == 0) finished_.notify_one();
    }
}
