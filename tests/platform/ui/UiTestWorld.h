/*
 * Gives UI tests a simulated World, with helpers that create objects in it and advance it by
 * frames.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs::ui::test {

// One World in a Sim, current for the test body.
class UiTest : public ::testing::Test {
protected:
    UiTest() : world(sim.AddWorld("ui")), scope(world) {}

    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return world.CreateGameObject(name, parent ? parent->transform() : nullptr);
    }
    void Frame(double seconds = 1.0 / 60.0) { sim.Step(seconds); }

    // The order matters: world and scope are initialised from sim, so sim is built first and
    // destroyed last.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

}  // namespace hs::ui::test
