#include "world/bsp_worker_pool.h"

#include <new>
#include <system_error>
#include <utility>

BspWorkerPool::~BspWorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

unsigned BspWorkerPool::workers() {
    if (!started_) {
        started_ = true;
        try {
            workers_.reserve(wanted_);
            while (workers_.size() < wanted_) workers_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // the threads started so far do the work
        } catch (const std::bad_alloc&) {
        }
    }
    return unsigned(workers_.size());
}

void BspWorkerPool::run(const std::function<void()>& task) {
    if (workers() == 0) {
        task();
        return;
    }
    start(task);
    // The caller takes a share too: it would only wait, and starts at once where the workers
    // have yet to wake. What it throws waits until they are done with what the task shares.
    std::exception_ptr thrown;
    try {
        task();
    } catch (...) {
        thrown = std::current_exception();
    }
    finish();
    if (thrown) std::rethrow_exception(thrown);
}

void BspWorkerPool::start(const std::function<void()>& task) {
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        busy_ = unsigned(workers_.size());
        failure_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
}

void BspWorkerPool::finish() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
    task_ = nullptr;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BspWorkerPool::serve() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        const std::function<void()>* task = task_;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            (*task)();
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        if (thrown && !failure_) failure_ = thrown;
        if (--busy_ == 0) finished_.notify_one();
    }
}
