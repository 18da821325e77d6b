/*
 * Checks what a player sees and hears of a character: blinking materials, positioned sounds,
 * footstep speed and the fading of rig weights. Tests with components build them in a simulated
 * World, step it by known amounts of time and compare the values reached; two plain tests check
 * the static formulas behind the blink wave and the sound lifetime. Rig handlers get their fields
 * while their object is inactive, and activation follows once they are complete.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/media/RigConstraint.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "player/CharacterBlink.h"
#include "player/CharacterSound.h"
#include "player/Network3DAudioPlayer.h"
#include "player/RigHandler.h"

namespace hs {
namespace {

class FeedbackTest : public ::testing::Test {
protected:
    FeedbackTest() : world(sim.AddWorld("feedback")), scope(world) {}
    // Declared before world and scope, which are initialised from it and must be gone before it
    // is.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

class CharacterBlinkTest : public FeedbackTest {
protected:
    CharacterBlinkTest() {
        engine::GameObject* player = world.CreateGameObject("Player");
        body = world.CreateGameObject("Body", player->transform())->AddComponent<render::SkinnedMeshRenderer>();
        pose = world.CreateGameObject("PoseMesh", player->transform())->AddComponent<render::MeshRenderer>();
        // Three separate materials, so that a restore which drops or swaps a slot differs from
        // own.
        for (const char* name : {"Skin", "Eyes", "Hat"}) own.push_back(render::Material::Create(nullptr, name));
        body->SetSharedMaterials(own);
        blink = player->AddComponent<CharacterBlink>();
        // The shader declares the blink amount as a Float property, the one Amount() reads back.
        blink->blinkMaterial = render::Material::Create(
            std::make_shared<render::Shader>(
                "Blink", std::vector<render::ShaderProperty>{{CharacterBlink::BlinkAmountProperty, render::ShaderPropertyType::Float}}),
            "Blink");
        blink->characterSkinnedMeshRenderer = body;
        blink->characterPoseMeshRenderer = pose;  // no materials: left alone
    }
    // Call this just while a blink is running: once it ends, RuntimeMaterial() is null.
    float Amount() const { return blink->RuntimeMaterial()->GetFloat(CharacterBlink::BlinkAmountProperty); }

    render::SkinnedMeshRenderer* body;
    render::MeshRenderer* pose;
    std::vector<std::shared_ptr<render::Material>> own;
    CharacterBlink* blink;
};

TEST_F(CharacterBlinkTest, TheAmountRunsATriangleWaveAndTheBodysMaterialsComeBack) {
    blink->PlayBlink(1.0f);
    ASSERT_TRUE(blink->IsBlinking());
    ASSERT_EQ(body->sharedMaterials().size(), 3u);
    // All three slots share one runtime material, so a single amount drives the whole body.
    for (const auto& slot : body->sharedMaterials()) EXPECT_EQ(slot.get(), blink->RuntimeMaterial());
    EXPECT_TRUE(pose->sharedMaterials().empty());
    // Each step counts from the row before, so the samples lie at 0, 0.075, 0.15, 0.3 and 0.375 s.
    // The amount falls from 1 to 0 in 0.15 s and climbs back in the next 0.15 s.
    const struct {
        double step;
        float amount;
    } wave[] = {{0, 1}, {0.075, 0.5f}, {0.075, 0}, {0.15, 1}, {0.075, 0.5f}};
    for (const auto& w : wave) {
        if (w.step > 0) sim.Step(w.step);
        EXPECT_NEAR(Amount(), w.amount, 1e-4f) << "after " << w.step;
    }
    // Three steps take the time from 0.375 to 1.275 s; two would stop just short, at 0.975.
    for (int i = 0; i < 3; ++i) sim.Step(0.3);  // past the second
    EXPECT_FALSE(blink->IsBlinking());
    EXPECT_EQ(blink->RuntimeMaterial(), nullptr);
    // This compares pointers, so the body must get back the very same materials, in the same
    // slots.
    EXPECT_EQ(body->sharedMaterials(), own);
}

TEST_F(CharacterBlinkTest, ARestartedBlinkBeginsAgainAndStillRestoresTheBodysOwnMaterials) {
    // A duration of zero or less starts nothing.
    blink->PlayBlink(0);
    blink->PlayBlink(-1);
    EXPECT_FALSE(blink->IsBlinking());
    blink->PlayBlink(1);
    sim.Step(0.075);
    // This call comes while the body wears the blink material at half amount. It has to start the
    // wave at 1 again, and it must not take that material for the body's own, or StopBlink would
    // put the wrong one back.
    blink->PlayBlink(1);
    EXPECT_NEAR(Amount(), 1, 1e-4f);
    blink->StopBlink();
    EXPECT_EQ(body->sharedMaterials(), own);

    blink->PlayBlinkUntilStopped();
    // Three seconds pass, and a blink started this way has no end of its own.
    for (int i = 0; i < 10; ++i) sim.Step(0.3);
    EXPECT_TRUE(blink->IsBlinking());
    blink->SetEnabled(false);  // a disabled blink stops
    EXPECT_FALSE(blink->IsBlinking());
    EXPECT_EQ(body->sharedMaterials(), own);

    blink->SetEnabled(true);
    // With no material to show, the call is ignored and no blink begins.
    blink->blinkMaterial = nullptr;
    blink->PlayBlinkUntilStopped();
    EXPECT_FALSE(blink->IsBlinking());
}

TEST(CharacterBlinkWave, IntervalsAreAtLeastAHundredthOfASecond) {
    EXPECT_NEAR(CharacterBlink::BlinkAmountAt(0.005f, 0), 0.5f, 1e-4f);
    EXPECT_NEAR(CharacterBlink::BlinkAmountAt(0.45f, 0.15f), 0, 1e-4f);
}

TEST(NetworkSoundLifetime, ASoundLivesItsClipAtItsPitchAndNeverForever) {
    // The lifetime is the length divided by the size of the pitch, plus 0.25 s: 1 / 0.5 + 0.25 =
    // 2.25, with the same result for -0.5. A pitch of 0 is raised to MinPitchMagnitude to keep the
    // result finite, NaN counts as 1, and a negative length counts as 0, which leaves just the
    // margin.
    const struct {
        float length, pitch, lifetime;
    } cases[] = {
        {1, 0.5f, 2.25f}, {1, -0.5f, 2.25f}, {1, 1, 1.25f}, {2, 2, 1.25f},
        {1, 0, 1 / Network3DAudioPlayer::MinPitchMagnitude + 0.25f}, {1, std::nanf(""), 1.25f}, {-1, 1, 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Network3DAudioPlayer::SoundLifetime(c.length, c.pitch), c.lifetime) << c.length << " " << c.pitch;
}

TEST_F(FeedbackTest, APlayerWithoutNetworkPlaysItsSoundLocallyWithTheSoundsSettings) {
    auto* audio = world.CreateGameObject("Player")->AddComponent<Network3DAudioPlayer>();
    // Both pitch limits are 0.5, which fixes the pitch and with it the lifetime checked at the
    // end.
    audio->sounds.push_back({.soundId = "Whistle",
                             .clips = {media::AudioClipTable::Of(world).Add("Whistle", 1)},
                             .volume = 0.8f,
                             .minPitch = 0.5f,
                             .maxPitch = 0.5f,
                             .maxDistance = 40,
                             .rolloffMode = media::AudioRolloffMode::Linear,
                             .spread = 90,
                             .dopplerLevel = 0.5f});
    audio->sounds.push_back({.soundId = "Silent", .clips = {}});
    // A sound without clips and an unknown id both play nothing and leave the count at 0.
    audio->Play3DAudio("Silent", {});
    audio->Play3DAudio("Missing", {});
    EXPECT_EQ(audio->localPlayCount(), 0);
    // The last argument scales the sound's own volume: 0.8 * 0.5 gives the 0.4 expected below.
    audio->Play3DAudio("Whistle", {1, 2, 3}, 0.5f);
    ASSERT_EQ(audio->localPlayCount(), 1);
    media::AudioSource* played = nullptr;
    // Play3DAudio is not asked for the source it made; the test finds it by its object's name,
    // which ends in the sound id.
    for (auto* s : world.FindObjectsOfType<media::AudioSource>())
        if (s->gameObject()->name() == "3D Audio - Whistle") played = s;
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->transform()->position(), (Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(played->volume(), 0.4f);
    EXPECT_FLOAT_EQ(played->pitch(), 0.5f);
    EXPECT_EQ(played->rolloffMode(), media::AudioRolloffMode::Linear);
    EXPECT_EQ(played->spread(), 90);
    EXPECT_EQ(played->dopplerLevel(), 0.5f);
    EXPECT_EQ(played->maxDistance(), 40);
    EXPECT_FALSE(played->loop());
    EXPECT_TRUE(played->isPlaying());
    // The Ref turns false once the source is destroyed, whereas the raw pointer would be left
    // dangling.
    engine::Ref<media::AudioSource> alive(played);
    // 130 frames are 2.17 s, short of the 2.25 s lifetime; the ten that follow bring it to 2.33 s.
    sim.StepFrames(2 * 60 + 10);  // 2.25 s: the clip at half speed, and a margin
    EXPECT_TRUE(alive);
    sim.StepFrames(10);
    EXPECT_FALSE(alive);
}

TEST_F(FeedbackTest, AFrameWithoutTimeKeepsTheLastFootstepSpeed) {
    auto* steps = world.CreateGameObject("Body")->AddComponent<CharacterSound>();
    // 0.06 in a sixtieth of a second is a speed of 3.6, and 0.05 further down is 3. The step
    // interval changes between the two, from 0.45 at 3 to 0.25 at 3.6.
    steps->SetMoveSpeedForFrame(0.06f, 1.0f / 60);
    EXPECT_NEAR(steps->CurrentMoveSpeed(), 3.6f, 1e-4f);
    EXPECT_FLOAT_EQ(steps->GetCurrentStepInterval(), 0.25f);
    // Dividing by a time of 0 would give no usable speed, so the previous one is kept.
    steps->SetMoveSpeedForFrame(0.06f, 0);
    EXPECT_NEAR(steps->CurrentMoveSpeed(), 3.6f, 1e-4f);
    steps->SetMoveSpeedForFrame(0.05f, 1.0f / 60);
    EXPECT_FLOAT_EQ(steps->GetCurrentStepInterval(), 0.45f);
    // Without a controller nothing walks.
    EXPECT_FALSE(steps->IsWalkingOrRunning());
}

// The speed of a body that stands still is 0; a move of the body or of
// anything above it is measured on the next frame, whoever made it.
TEST_F(FeedbackTest, TheFootstepSpeedFollowsAMoveOfTheBodyOrItsParents) {
    engine::GameObject* player = world.CreateGameObject("Player");
    engine::GameObject* set = world.CreateGameObject("Set", player->transform());
    auto* steps = world.CreateGameObject("Body", set->transform())->AddComponent<CharacterSound>();
    sim.StepFrames(2);
    EXPECT_FLOAT_EQ(steps->CurrentMoveSpeed(), 0);
    struct Case {
        const char* mover;
        engine::Transform* moved;
    };
    // Moving a parent leaves the body's local position as it was, so the speed has to come from
    // its position in the world.
    for (const Case& c : {Case{"the body", steps->transform()}, Case{"its set", set->transform()},
                          Case{"the player", player->transform()}}) {
        SCOPED_TRACE(c.mover);
        // Sides of 0.03 and 0.04 give a distance of 0.05; the rise of 0.5 is left out of the
        // speed.
        c.moved->SetLocalPosition(c.moved->localPosition() + Vector3(0.03f, 0.5f, 0.04f));  // 5 cm across
        sim.StepFrames(1);
        EXPECT_NEAR(steps->CurrentMoveSpeed(), 0.05f * 60, 1e-3f);
        // A frame without a move brings the speed back to 0, so the next case starts from rest.
        sim.StepFrames(1);
        EXPECT_FLOAT_EQ(steps->CurrentMoveSpeed(), 0);
    }
}

class RigHandlerTest : public FeedbackTest {
protected:
    template <class T>
    T* Constraint(const char* name) {
        return world.CreateGameObject(name)->AddComponent<T>();
    }
    // Adding a half before the cast rounds to the nearest frame: 0.1 s is 6 frames and 0.25 s is
    // 15.
    void Seconds(double s) { sim.StepFrames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(RigHandlerTest, ClingingAndCrouchingFadeTheBodyAimAndANewFadeReplacesTheRunningOne) {
    auto* aim = Constraint<media::MultiAimConstraint>("BodyAim");
    engine::GameObject* set = world.CreateGameObject("Set");
    // Kept inactive until the fields are filled in, so the handler does not start with half of
    // them.
    set->SetActive(false);
    auto* rig = set->AddComponent<RigHandler>();
    rig->bodyAim = aim;
    rig->weightChangeBlendTime = 0.2f;
    set->SetActive(true);

    rig->OnMovementStateChanged(CharacterMovementStateHandler::State::Attached);
    // Half of the 0.2 s blend, so the weight must be on its way and at neither end.
    Seconds(0.1);
    EXPECT_GT(aim->weight(), 0);
    EXPECT_LT(aim->weight(), 1);
    rig->OnMovementStateChanged(CharacterMovementStateHandler::State::Normal);  // back before the end
    // Long enough for both fades to finish: if the replaced one were still running, it could pull
    // the weight away from 1.
    Seconds(0.25);
    EXPECT_FLOAT_EQ(aim->weight(), 1);
    rig->OnMovementStateChanged(CharacterMovementStateHandler::State::Attached);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(aim->weight(), 0);
    rig->OnMovementStateChanged(CharacterMovementStateHandler::State::Normal);
    // No time passes between the two calls. Normal alone would lead to 1, so reaching 0 shows that
    // the crouch took over.
    rig->OnCrouch(true);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(aim->weight(), 0);
    rig->OnCrouch(false);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(aim->weight(), 1);
}

TEST_F(RigHandlerTest, TheHuntersArmDropsToItsCrouchedWeightAndBothAimsFade) {
    auto* aim = Constraint<media::MultiAimConstraint>("BodyAim");
    auto* aimX = Constraint<media::MultiAimConstraint>("BodyAimX");
    auto* arm = Constraint<media::TwoBoneIKConstraint>("ArmIK");
    engine::GameObject* set = world.CreateGameObject("Set");
    set->SetActive(false);
    auto* rig = set->AddComponent<HunterRigHandler>();
    rig->bodyAim = aim;
    rig->bodyAimX = aimX;
    rig->armIK = arm;
    rig->weightChangeBlendTime = 0.2f;
    set->SetActive(true);

    rig->OnCrouch(true);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(aim->weight(), 0);
    EXPECT_FLOAT_EQ(aimX->weight(), 0);
    // Crouching takes both aims to 0, but the arm has a crouched weight of its own.
    EXPECT_FLOAT_EQ(arm->weight(), HunterRigHandler::CrouchedArmWeight);
    // It does not follow the movement state.
    rig->OnCrouch(false);
    // In the plain handler this state takes the aim to 0; here the fade back to standing runs on
    // to 1.
    rig->OnMovementStateChanged(CharacterMovementStateHandler::State::Attached);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(arm->weight(), 1);
    EXPECT_FLOAT_EQ(aimX->weight(), 1);
}

}  // namespace
}  // namespace hs
