#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs::engine::test {

// One World in a Sim, current for the test body.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : world(sim.AddWorld("main")), scope(world) {}

    void Frame(double seconds = 1.0 / 60.0) { sim.Step(seconds); }

    std::vector<std::string> journal;  // outlives the World, whose end writes to it
    testing::Sim sim;
    World& world;
    WorldScope scope;
};

// Writes "<label>.<Hook>" to a shared journal for every hook it receives.
class Journal : public Behaviour {
public:
    Journal(std::vector<std::string>* journal, std::string label) : journal(journal), label(std::move(label)) {}

    std::vector<std::string>* journal;
    std::string label;

    void Note(const std::string& hook) {
        if (journal) journal->push_back(label + "." + hook);
    }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Note("Quit"); }
};

// A row of a table of changes, each of which must move one of the World's
// epochs or leave it standing.
template <typename Fixture>
struct EpochCase {
    std::string name;
    bool moves;
    std::function<void(Fixture&)> act;
};

// Runs the rows in order on one fixture, each checked against the epoch read
// just before it.
template <typename Fixture>
void ExpectEpochCases(Fixture& fixture, const World& world, std::uint64_t (World::*epoch)() const,
                      std::span<const EpochCase<Fixture>> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = (world.*epoch)();
        c.act(fixture);
        if (c.moves) {
            EXPECT_GT((world.*epoch)(), before);
        } else {
            EXPECT_EQ((world.*epoch)(), before);
        }
    }
}

template <int Order>
class OrderedJournal : public Journal {
public:
    using Journal::Journal;
    static constexpr int kExecutionOrder = Order;
};

}  // namespace hs::engine::test
