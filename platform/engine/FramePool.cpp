/*
 * Runs batches of World frames on worker threads plus the caller. Run publishes a batch under the
 * mutex and wakes the workers; all of them, the caller included, claim indices until none is left.
 * Run then waits for every worker to report back before it rethrows a failure.
 */
#include "platform/engine/FramePool.h"

#include "platform/core/Assert.h"

namespace hs::engine::testing {

FramePool::FramePool(int threads) {
    HS_ASSERT(threads >= 1, "a pool runs frames on at least the caller's thread");
    // Starts at 1 because the caller is a thread too: 4 threads make 3 workers.
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

FramePool::~FramePool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void FramePool::Run(const std::vector<World*>& worlds) {
    {
        std::lock_guard lock(mutex_);
        worlds_ = &worlds;
        next_ = 0;
        failures_.assign(worlds.size(), nullptr);
        // Each worker counts down once per batch, even if it claimed no frame, so none still reads
        // worlds_ when Run clears it.
        busy_ = static_cast<int>(workers_.size());
        ++batch_;
    }
    wake_.notify_all();
    RunClaimed();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0; });
    worlds_ = nullptr;
    for (const std::exception_ptr& failure : failures_)
        if (failure) std::rethrow_exception(failure);
}

void FramePool::Work() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) return;
            seen = batch_;
        }
        RunClaimed();
        std::lock_guard lock(mutex_);
        if (--busy_ == 0) idle_.notify_one();
    }
}

void FramePool::RunClaimed() {
    for (;;) {
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex_);
            if (next_ >= worlds_->size()) return;
            index = next_++;
        }
        try {
            (*worlds_)[index]->RunFrame();
        } catch (...) {
            // Each index is claimed once, so no two threads write the same slot and no lock is
            // needed.
            failures_[index] = std::current_exception();
        }
    }
}

}  // namespace hs::engine::testing
