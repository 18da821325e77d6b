#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs::test {

// One World in a Sim, current for the test body, on a scene of its own.
class FoundationTest : public ::testing::Test {
protected:
    FoundationTest() { world.LoadScene(RegisterEmptyScene("Start")); }

    // Registers a scene that the builder fills (nothing by default).
    std::string RegisterEmptyScene(std::string name, engine::SceneBuilder builder = [](engine::Scene&) {}) {
        world.RegisterScene(name, -1, std::move(builder));
        return name;
    }

    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return world.CreateGameObject(name, parent ? parent->transform() : nullptr);
    }

    void Frame(double seconds = 1.0 / 60.0) { sim.Step(seconds); }

    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("phone");
    engine::WorldScope scope{world};
};

}  // namespace hs::test
