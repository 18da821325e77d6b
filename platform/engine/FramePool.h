#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/World.h"

namespace hs::engine::testing {

// Threads that run a batch of World frames side by side: each frame runs
// whole on one thread, and Run returns once every frame has ended.
class FramePool {
public:
    // `threads` counts the caller's, which works on every batch too.
    explicit FramePool(int threads);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }
    // Runs one frame of each World; a frame that throws is rethrown here
    // once all have ended (the first in batch order).
    void Run(const std::vector<World*>& worlds);

private:
    void Work();
    void RunClaimed();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::uint64_t batch_ = 0;
    bool stopping_ = false;
    int busy_ = 0;
    // The current batch; frames are claimed under the mutex.
    const std::vector<World*>* worlds_ = nullptr;
    std::size_t next_ = 0;
    std::vector<std::exception_ptr> failures_;
};

}  // namespace hs::engine::testing
