#pragma once

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs {

// One phone World, current for the test body, with its log captured.
class ServicesTestWorld : public ::testing::Test {
protected:
    ServicesTestWorld() : world(sim.AddWorld("phone")), scope(world), capture(world.logger()) {
        world.application().version = "1.4.2";
        world.application().identifier = "com.example.game";
    }

    template <class T>
    T* Spawn(const std::string& name = "Object") {
        return world.CreateGameObject(name)->AddComponent<T>();
    }

    // Frames of 50 ms until `seconds` have passed.
    void StepSeconds(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) sim.Step(0.05);
    }
    void StepFrames(int frames) { sim.StepFrames(frames); }

    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    LogCapture capture;
};

}  // namespace hs
