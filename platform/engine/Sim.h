#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/engine/CopyOnWriteList.h"
#include "platform/engine/FramePool.h"
#include "platform/engine/World.h"

namespace hs::engine::testing {

// Several Worlds on one manual clock, stepped together: the ground of every
// multi-peer test and of the headless room. Each Step advances the clock
// and runs each World's frame in turn, in the order they were added.
// Layers above (the in-process cloud) plug in through the hooks, which run
// before and after each World's frame (under its scope) and after every
// World ran.
//
// With worker threads the frames of a Step are isolated from each other:
// every before-World hook runs first, then every frame (side by side on the
// threads), then the after-World hooks in World order. A World shares
// nothing with another but what the hooks carry between them, so one
// thread plays exactly as many do.
class Sim {
public:
    // Worlds keep their files under `dataRoot`/<world name>; without one,
    // the Sim makes a temporary directory and removes it when it ends.
    explicit Sim(std::filesystem::path dataRoot = {});
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    ManualClock& clock() { return clock_; }
    const std::filesystem::path& dataRoot() const { return dataRoot_; }

    // Names must be unique (ArgumentException otherwise).
    World& AddWorld(std::string name);
    // Ends the World (its objects are destroyed under its scope).
    void RemoveWorld(World& world);
    World* FindWorld(std::string_view name) const;
    std::vector<World*> worlds() const;

    // Advances the clock by `seconds`, then runs one frame of each World
    // that has not quit.
    void Step(double seconds);
    void StepFrames(int frames, double frameSeconds = 1.0 / 60.0);
    // Steps frames until `done` answers true (checked before each frame)
    // or `timeoutSeconds` of clock time have passed; answers whether it did.
    bool RunUntil(const std::function<bool()>& done, double timeoutSeconds, double frameSeconds = 1.0 / 60.0);

    // 0 (the default): frames in turn, each followed by its after-World
    // hooks, so a World sees what the Worlds before it did in the same Step.
    // 1 or more: isolated frames on this many threads, the caller's among them.
    // Takes effect at the next Step.
    void SetWorkerThreads(int threads);
    int workerThreads() const { return workerThreads_; }
    // True while isolated frames run: a layer between Worlds holds what a
    // frame hands it until that World's after-World hooks.
    bool framesIsolated() const { return framesIsolated_; }

    int AddBeforeWorldFrameHook(std::function<void(World&)> hook);
    int AddAfterWorldFrameHook(std::function<void(World&)> hook);
    int AddAfterStepHook(std::function<void()> hook);
    void RemoveHook(int id);

private:
    bool Holds(World* world) const;
    bool Runs(World* world) const;
    void StepInTurn();
    void StepIsolated();

    ManualClock clock_;
    std::filesystem::path dataRoot_;
    bool ownsDataRoot_ = false;
    std::vector<std::unique_ptr<World>> worlds_;
    // Walked as they stood when a walk began: a hook may add or remove hooks.
    using WorldHooks = CopyOnWriteList<std::pair<int, std::function<void(World&)>>>;
    int AddWorldHook(WorldHooks& list, std::function<void(World&)> hook);
    void RunWorldHooks(const WorldHooks& list, World& world);

    WorldHooks beforeWorld_;
    WorldHooks afterWorld_;
    CopyOnWriteList<std::pair<int, std::function<void()>>> afterStep_;
    int nextHookId_ = 1;
    int workerThreads_ = 0;
    bool framesIsolated_ = false;
    std::unique_ptr<FramePool> pool_;
};

}  // namespace hs::engine::testing
