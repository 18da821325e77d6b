/*
 * Steps a set of owned Worlds on one manual clock. A Step moves the clock, brings the thread pool
 * to the wanted size, runs the frames in turn or isolated on the pool, then runs the after-step
 * hooks. Each walk over the Worlds uses a copy of raw pointers, so a pointer is first looked up in
 * the owned list before the World behind it is used.
 */
#include "platform/engine/Sim.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/core/Exception.h"

namespace hs::engine::testing {

namespace {
std::filesystem::path MakeTempDirectory() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and the same
    // string then holds the finished path.
    std::string pattern = (std::filesystem::temp_directory_path() / "hs-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw IOException("Could not create a temporary directory for the Sim.");
    return pattern;
}
}  // namespace

Sim::Sim(std::filesystem::path dataRoot) : dataRoot_(std::move(dataRoot)) {
    if (dataRoot_.empty()) {
        dataRoot_ = MakeTempDirectory();
        ownsDataRoot_ = true;
    }
}

Sim::~Sim() {
    // Later Worlds may hold on to earlier ones' services: end them in reverse.
    while (!worlds_.empty()) worlds_.pop_back();
    // The Worlds have ended by now. The error_code overload keeps a failed removal from throwing
    // out of the destructor.
    if (ownsDataRoot_) {
        std::error_code ignored;
        std::filesystem::remove_all(dataRoot_, ignored);
    }
}

World& Sim::AddWorld(std::string name) {
    // The name becomes one directory under dataRoot_: "a/b" would nest and ".." would name the
    // parent.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw ArgumentException("A World needs a plain name.", "name");
    if (FindWorld(name)) throw ArgumentException("A World named '" + name + "' already exists.", "name");
    // Built first, because name is moved from on the next line.
    auto dir = dataRoot_ / name;
    worlds_.push_back(std::make_unique<World>(std::move(name), clock_, dir));
    return *worlds_.back();
}

// Matches by address: a World this Sim does not own is left alone, and a reference to an owned one
// dangles afterwards.
void Sim::RemoveWorld(World& world) {
    std::erase_if(worlds_, [&world](const auto& w) { return w.get() == &world; });
}

World* Sim::FindWorld(std::string_view name) const {
    for (const auto& w : worlds_)
        if (w->name() == name) return w.get();
    return nullptr;
}

std::vector<World*> Sim::worlds() const {
    std::vector<World*> out;
    for (const auto& w : worlds_) out.push_back(w.get());
    return out;
}

void Sim::SetWorkerThreads(int threads) {
    if (threads < 0) throw ArgumentOutOfRangeException("threads", "A Sim runs frames on no fewer than 0 worker threads.");
    workerThreads_ = threads;
}

void Sim::Step(double seconds) {
    clock_.AdvanceSeconds(seconds);
    // The count set last applies from here: a hook may set it mid-Step.
    if (workerThreads_ == 0) pool_.reset();
    else if (!pool_ || pool_->threads() != workerThreads_) pool_ = std::make_unique<FramePool>(workerThreads_);
    if (pool_) StepIsolated();
    else StepInTurn();
    // Held only after the frames: a hook added during a frame still runs in this Step, one added
    // by an after-step hook waits for the next.
    auto hooks = afterStep_.Hold();
    for (const auto& [id, hook] : *hooks) hook();
}

// Hooks may add or remove Worlds: walks go over a copy and skip removed ones.
// A phone whose app is paused or closed runs no frames.
bool Sim::Holds(World* world) const {
    // Compares addresses without dereferencing, so it can be asked about a World that is already
    // destroyed.
    return std::any_of(worlds_.begin(), worlds_.end(), [world](const auto& w) { return w.get() == world; });
}

// Holds must come first, as the other two tests read the World.
bool Sim::Runs(World* world) const { return Holds(world) && !world->hasQuit() && !world->isPaused(); }

void Sim::StepInTurn() {
    for (World* world : worlds()) {
        if (!Runs(world)) continue;
        RunWorldHooks(beforeWorld_, *world);
        world->RunFrame();
        RunWorldHooks(afterWorld_, *world);
    }
}

void Sim::StepIsolated() {
    for (World* world : worlds())
        if (Runs(world)) RunWorldHooks(beforeWorld_, *world);
    // Gathered in a second walk because the before-World hooks may have removed, paused or added
    // Worlds.
    std::vector<World*> running;
    for (World* world : worlds())
        if (Runs(world)) running.push_back(world);
    framesIsolated_ = true;
    // The flag must fall on both ways out, or a frame that throws would leave framesIsolated()
    // true after the Step.
    try {
        pool_->Run(running);
    } catch (...) {
        framesIsolated_ = false;
        throw;
    }
    framesIsolated_ = false;
    // Asks Holds and not Runs: a World that quit or paused during its frame still gets its
    // after-World hooks.
    for (World* world : running)
        if (Holds(world)) RunWorldHooks(afterWorld_, *world);
}

void Sim::StepFrames(int frames, double frameSeconds) {
    for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

bool Sim::RunUntil(const std::function<bool()>& done, double timeoutSeconds, double frameSeconds) {
    double deadline = clock_.NowSeconds() + timeoutSeconds;
    while (!done()) {
        // Tested after done, so the last frame still counts: with a timeout of 1 and frames of
        // 0.25, done is asked five times around four frames.
        if (clock_.NowSeconds() >= deadline) return false;
        Step(frameSeconds);
    }
    return true;
}

void Sim::RunWorldHooks(const WorldHooks& list, World& world) {
    if (list.Items().empty()) return;
    auto hooks = list.Hold();
    WorldScope scope(world);
    for (const auto& [id, hook] : *hooks) hook(world);
}

int Sim::AddWorldHook(WorldHooks& list, std::function<void(World&)> hook) {
    if (!hook) throw ArgumentNullException("hook");
    // One counter serves all three hook lists, so an id alone is enough for RemoveHook.
    int id = nextHookId_++;
    list.Edit().emplace_back(id, std::move(hook));
    return id;
}

int Sim::AddBeforeWorldFrameHook(std::function<void(World&)> hook) { return AddWorldHook(beforeWorld_, std::move(hook)); }
int Sim::AddAfterWorldFrameHook(std::function<void(World&)> hook) { return AddWorldHook(afterWorld_, std::move(hook)); }

int Sim::AddAfterStepHook(std::function<void()> hook) {
    if (!hook) throw ArgumentNullException("hook");
    int id = nextHookId_++;
    afterStep_.Edit().emplace_back(id, std::move(hook));
    return id;
}

void Sim::RemoveHook(int id) {
    auto matches = [id](const auto& h) { return h.first == id; };
    for (WorldHooks* list : {&beforeWorld_, &afterWorld_})
        if (std::any_of(list->Items().begin(), list->Items().end(), matches)) std::erase_if(list->Edit(), matches);
    if (std::any_of(afterStep_.Items().begin(), afterStep_.Items().end(), matches)) std::erase_if(afterStep_.Edit(), matches);
}

}  // namespace hs::engine::testing
