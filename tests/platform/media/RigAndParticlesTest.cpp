/*
 * Checks rig constraint weights, particle system life cycles and the distance settings of
 * positional sound, using components in a simulated world. The particle test steps frames and
 * watches emission and remaining particles separately: a system that has stopped emitting still
 * counts as playing until its last particles have died. The other tests only set values and read
 * back what was kept.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/RigConstraint.h"

namespace hs::media {
namespace {

class MediaModelTest : public ::testing::Test {
protected:
    MediaModelTest() : world(sim.AddWorld("media")), scope(world) {}
    // Declared first because the world is created from it and the scope from the world.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

TEST_F(MediaModelTest, ConstraintWeightsStayWithinZeroAndOne) {
    auto* aim = world.CreateGameObject("Aim")->AddComponent<MultiAimConstraint>();
    auto* arm = world.CreateGameObject("Arm")->AddComponent<TwoBoneIKConstraint>();
    EXPECT_EQ(aim->weight(), 1);
    const struct {
        float set, read;
    } cases[] = {{0.167f, 0.167f}, {-0.5f, 0}, {1.5f, 1}, {std::nanf(""), 1}};
    // The cases share one constraint and their order matters: NaN is set while the weight is 1
    // from the case before, and it still reads 1.
    for (const auto& c : cases) {
        arm->SetWeight(c.set);
        EXPECT_FLOAT_EQ(arm->weight(), c.read) << c.set;
    }
    aim->sourceObjects.push_back({world.CreateGameObject("Target")->transform(), 1});
    EXPECT_TRUE(aim->sourceObjects.front().transform);
}

TEST_F(MediaModelTest, AParticleSystemStopsEmittingWithItsChildrenAndItsParticlesFadeOut) {
    engine::GameObject* muzzle = world.CreateGameObject("Muzzle");
    auto* flash = muzzle->AddComponent<ParticleSystem>();
    // Parented to the muzzle, so calls on the flash that include children reach the sparks too.
    auto* sparks = world.CreateGameObject("Sparks", muzzle->transform())->AddComponent<ParticleSystem>();
    sparks->startLifetime = 0.5f;
    flash->startLifetime = 0.2f;
    flash->startColor = Color::red;
    flash->simulationSpace = ParticleSystemSimulationSpace::World;
    // Added to an active object, both started on their own.
    EXPECT_EQ(sparks->playCount(), 1);
    flash->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(flash->isStopped());
    EXPECT_TRUE(sparks->isStopped());

    flash->Play();
    EXPECT_TRUE(flash->isEmitting());
    EXPECT_TRUE(sparks->isEmitting());
    flash->Play();  // already emitting: not restarted
    // One start came from being added to an active object and one from the first Play.
    EXPECT_EQ(flash->playCount(), 2);

    flash->Stop(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_FALSE(sparks->isEmitting());
    EXPECT_TRUE(sparks->isPlaying());
    // The flash's particles live 0.2 s and are gone by 0.3 s, while those of the sparks live 0.5
    // s. Another 18 frames bring the total to 0.6 s, which outlasts both.
    sim.StepFrames(18);  // 0.3 s
    EXPECT_FALSE(flash->isPlaying());
    EXPECT_TRUE(sparks->isPlaying());
    sim.StepFrames(18);
    EXPECT_FALSE(sparks->isPlaying());

    // One that does not loop ends its cycle; stop-and-clear ends at once.
    sparks->loop = false;
    sparks->duration = 0.1f;
    // False leaves other systems out, so the parent stays stopped.
    sparks->Play(false);
    EXPECT_FALSE(flash->isEmitting());
    // Twelve frames are 0.2 s: past the 0.1 s cycle, so emission is over, but within the 0.5 s
    // life of the particles.
    sim.StepFrames(12);
    EXPECT_FALSE(sparks->isEmitting());
    EXPECT_TRUE(sparks->isPlaying());
    flash->Play();
    flash->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(flash->isPlaying());
    EXPECT_FALSE(sparks->isPlaying());
}

TEST_F(MediaModelTest, PositionalSoundSettingsAreKeptInRangeAndShapeTheFade) {
    auto* source = world.CreateGameObject("Speaker")->AddComponent<AudioSource>();
    source->SetSpatialBlend(1);
    source->SetSpread(400);
    source->SetDopplerLevel(-1);
    EXPECT_EQ(source->spread(), 360);
    EXPECT_EQ(source->dopplerLevel(), 0);
    source->SetMinDistance(2);
    source->SetMaxDistance(20);
    // NaN is ignored and the earlier maximum stays.
    source->SetMaxDistance(std::nanf(""));
    EXPECT_EQ(source->maxDistance(), 20);
    source->SetMinDistance(30);  // the maximum follows
    EXPECT_EQ(source->maxDistance(), 30);
    source->SetMinDistance(1);
    source->SetMaxDistance(25);

    // With distances 1 to 25, the logarithmic mode gives minimum over distance: 1/4 is 0.25. It is
    // full inside the minimum and stops falling at the maximum, so 50 hears 1/25, or 0.04. The
    // linear mode falls evenly to zero: at 13 it gives (25 - 13) / 24, or 0.5.
    const struct {
        AudioRolloffMode mode;
        float distance, heard;
    } cases[] = {
        {AudioRolloffMode::Logarithmic, 0.5f, 1},   {AudioRolloffMode::Logarithmic, 4, 0.25f},
        {AudioRolloffMode::Logarithmic, 50, 0.04f}, {AudioRolloffMode::Linear, 13, 0.5f},
        {AudioRolloffMode::Linear, 25, 0},          {AudioRolloffMode::Linear, 100, 0},
    };
    for (const auto& c : cases) {
        source->SetRolloffMode(c.mode);
        EXPECT_NEAR(source->DistanceAttenuation(c.distance), c.heard, 1e-5f) << c.distance;
    }
    // With no spatial blend, distance has no effect.
    source->SetSpatialBlend(0);
    EXPECT_EQ(source->DistanceAttenuation(100), 1);
}

}  // namespace
}  // namespace hs::media
