/*
 * Drives one character through its poses in a simulated world and checks which mesh is visible at
 * each stage. A pose first blends on its own animator layer while the body stays visible; when the
 * blend ends, a static mesh takes the body's place. The fixture answers the head-room question
 * through a listener, so a test can refuse a pose by clearing one flag. The panel tests reuse that
 * character and check that the buttons follow what was really applied.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "player/PosesHandler.h"
#include "player/PosesUI.h"

namespace hs {
namespace {

// A character with an animated body, a static pose mesh holder, the idle
// mesh and two poses, and a head-room check the test decides.
class PosesTest : public ::testing::Test {
protected:
    PosesTest() : world(sim.AddWorld("poses")), scope(world), log(world.logger()) {
        character = world.CreateGameObject("Character");
        // The character stays inactive until the handler's fields and listener are in place, so
        // its start-up code finds them all when it is activated below.
        character->SetActive(false);
        engine::GameObject* body = world.CreateGameObject("Body", character->transform());
        skin = body->AddComponent<render::SkinnedMeshRenderer>();
        animator = body->AddComponent<media::Animator>();
        animator->AddState(0, "Locomotion", 0.5f);
        animator->AddLayer("Pose", 0);
        // The states on the pose layer are named after the pose index, with "-1" for the idle
        // pose.
        for (const char* state : {"-1", "0", "1"}) animator->AddState(1, state, 1.0f);
        engine::GameObject* stickman = world.CreateGameObject("PoseMesh", character->transform());
        holder = stickman->AddComponent<render::MeshFilter>();
        stickmanRenderer = stickman->AddComponent<render::MeshRenderer>();
        // Idle comes first, so pose n uses mesh n + 1: pose 1 shows meshes[2].
        for (const char* name : {"Idle", "Pose0", "Pose1"}) meshes.push_back(render::Mesh::Create(name));

        poses = character->AddComponent<PosesHandler>();
        poses->animator = animator;
        poses->weightChangeDuration = 0.2f;
        poses->poseStickmanMesh = holder;
        poses->playerMesh = body;
        poses->staticMeshes = meshes;
        // Plays the part of the head-room check: it applies the pose if it fits, then reports the
        // result either way. It captures the fixture, so changing the flag later affects the next
        // attempt.
        poses->onTryPoseChange.AddListener([this](int index) {
            ++tries;
            if (fits) poses->ApplyPose(index);
            poses->SetTriedPose(true, fits);
        });
        character->SetActive(true);
    }

    // The step of 0.3 seconds is longer than the blend of 0.2, so one call always finishes it.
    void Blend() { sim.Step(0.3); }
    float Weight() const { return animator->GetLayerWeight(PosesHandler::PoseLayer); }
    std::string PoseState() const {
        // During a crossfade the target is the next state and the current one is still the old
        // pose. Once the fade is over there is no next state, so the current one is used.
        const media::AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(PosesHandler::PoseLayer);
        return next.name.empty() ? animator->GetCurrentAnimatorStateInfo(PosesHandler::PoseLayer).name : next.name;
    }
    bool BodyShown() const { return skin->enabled(); }
    bool StaticShown() const { return holder->gameObject()->activeSelf(); }

    // Members are built in this order: the world comes from the simulation, and the scope and log
    // capture need the world.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    LogCapture log;
    engine::GameObject* character;
    render::SkinnedMeshRenderer* skin;
    media::Animator* animator;
    render::MeshFilter* holder;
    render::MeshRenderer* stickmanRenderer;
    std::vector<std::shared_ptr<render::Mesh>> meshes;
    PosesHandler* poses;
    bool fits = true;
    int tries = 0;
};

TEST_F(PosesTest, CreatedItShowsTheBodyWithTheIdleMeshReadyAndOnlyTheBodysRenderers) {
    EXPECT_FALSE(StaticShown());
    EXPECT_EQ(holder->sharedMesh(), meshes[0]);
    ASSERT_EQ(poses->PlayerMeshRenderers().size(), 1u);  // the stickman's own renderer is not the body's
    EXPECT_EQ(poses->PlayerMeshRenderers()[0].Get(), skin);
    // Three meshes make two poses, because the idle mesh is not counted.
    EXPECT_EQ(poses->PoseCount(), 2);
}

TEST_F(PosesTest, APoseBlendsInThenItsStaticMeshReplacesTheBody) {
    poses->SetPose(1);
    EXPECT_TRUE(poses->IsPosing());
    EXPECT_TRUE(poses->IsPoseTransitionActive());
    EXPECT_EQ(PoseState(), "1");
    EXPECT_TRUE(BodyShown());
    // The body must stay visible during the blend, as the static mesh cannot show the movement
    // into the pose.
    EXPECT_FALSE(StaticShown());
    Blend();
    EXPECT_FLOAT_EQ(Weight(), 1);
    EXPECT_FALSE(poses->IsPoseTransitionActive());
    EXPECT_EQ(poses->CurrentPoseIndex(), 1);
    EXPECT_EQ(holder->sharedMesh(), meshes[2]);
    EXPECT_TRUE(StaticShown());
    EXPECT_FALSE(BodyShown());
    EXPECT_TRUE(poses->IsPosing());
}

TEST_F(PosesTest, TheSamePoseIsIgnoredWhileItBlendsOrShowsAndBlendsAgainOnceHidden) {
    int changes = 0;
    poses->onPoseChanged.AddListener([&](int) { ++changes; });
    poses->ApplyPose(0);
    // Half of the 0.2 second blend has passed, so the repeated request meets a transition that is
    // still running.
    sim.Step(0.1);
    poses->ApplyPose(0);  // mid-blend
    EXPECT_EQ(changes, 1);
    Blend();
    poses->ApplyPose(0);  // shown
    EXPECT_EQ(changes, 1);
    // Going back to the animated body hides the static mesh, so the same index is no longer on
    // display and may blend in again.
    poses->ShowAnimatedPlayerMesh();
    poses->ApplyPose(0);  // hidden again: a new blend
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(poses->IsPoseTransitionActive());
}

TEST_F(PosesTest, AMissingStaticMeshWarnsAndLeavesTheBody) {
    // Two meshes remain, at 0 and 1, while pose 1 needs index 2. The index falls back to -1, so
    // the character is not left posing without a mesh.
    poses->staticMeshes.pop_back();  // pose 1 has none
    poses->ApplyPose(1);
    Blend();
    EXPECT_EQ(log.Count(LogLevel::Warning, "Static pose mesh is missing at index 2."), 1);
    EXPECT_EQ(poses->CurrentPoseIndex(), -1);
    EXPECT_FALSE(poses->IsPosing());
    EXPECT_TRUE(BodyShown());
    EXPECT_FALSE(StaticShown());
}

TEST_F(PosesTest, PaintModesIdleMeshShowsAfterItsBlendAndClosingReturnsTheBody) {
    poses->TrySetPose(-1);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(PoseState(), "-1");
    EXPECT_TRUE(poses->IsPosing());  // only while it blends
    Blend();
    EXPECT_FALSE(poses->IsPosing());
    EXPECT_FLOAT_EQ(Weight(), 1);
    EXPECT_TRUE(StaticShown());
    EXPECT_EQ(holder->sharedMesh(), meshes[0]);
    // With no pose set, applying the current one fades the pose layer out and gives the body back.
    poses->ApplyCurrentPose();
    Blend();
    EXPECT_FALSE(StaticShown());
    EXPECT_TRUE(BodyShown());
    EXPECT_FLOAT_EQ(Weight(), 0);
}

TEST_F(PosesTest, ClosingPaintModeMidBlendNeverShowsTheIdleMeshLater) {
    poses->TrySetPose(-1);
    sim.Step(0.05);
    // Closing comes a quarter of the way into the blend. The pending switch to the idle mesh must
    // be dropped, or it would hide the body after paint mode has closed.
    poses->ApplyCurrentPose();
    Blend();
    EXPECT_FALSE(StaticShown());
    EXPECT_TRUE(BodyShown());
    EXPECT_FALSE(poses->IsPosing());
}

TEST_F(PosesTest, TrySetPoseWithAPoseSetOnlyLogs) {
    poses->SetPose(0);
    Blend();
    // Clears the counter so that only the attempt below is counted.
    tries = 0;
    poses->TrySetPose(-1);
    EXPECT_EQ(tries, 0);
    EXPECT_TRUE(log.Contains("already has a pose 0, going to paint Mode"));
    EXPECT_EQ(poses->CurrentPoseIndex(), 0);
    EXPECT_TRUE(StaticShown());
}

TEST_F(PosesTest, AResetMidBlendDropsThePoseAndItsMeshForGood) {
    int resets = 0;
    poses->onPoseReset.AddListener([&] { ++resets; });
    poses->ApplyPose(1);
    sim.Step(0.1);
    poses->E_CharacterAnimation_ShouldResetPose();
    // Runs past the moment when the first blend would have ended, to show that its mesh switch
    // does not happen after the reset.
    Blend();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(poses->CurrentPoseIndex(), -1);
    EXPECT_FALSE(poses->IsPosing());
    EXPECT_FALSE(StaticShown());
    EXPECT_TRUE(BodyShown());
    EXPECT_EQ(holder->sharedMesh(), meshes[0]);
    EXPECT_FLOAT_EQ(Weight(), 0);
    EXPECT_EQ(PoseState(), "-1");
}

TEST_F(PosesTest, WithoutAHolderAPoseWarnsAndTheBodyStays) {
    poses->poseStickmanMesh = nullptr;
    poses->ApplyPose(0);
    Blend();
    EXPECT_GE(log.Count(LogLevel::Warning, "Pose stickman mesh is not assigned."), 1);
    // As with a missing mesh, the pose is given up and the body stays visible, since there is
    // nothing to show in its place.
    EXPECT_EQ(poses->CurrentPoseIndex(), -1);
    EXPECT_TRUE(BodyShown());
}

// The pose panel on the same character.
class PosesPanelTest : public PosesTest {
protected:
    PosesPanelTest() {
        engine::GameObject* panelObject = world.CreateGameObject("PoseUI");
        panel = panelObject->AddComponent<PosesUI>();
        panel->selectedColor = Color::green;
        panel->normalColor = Color::gray;
        for (int j = 0; j < 2; ++j) {
            engine::GameObject* button = world.CreateGameObject("Pose" + std::to_string(j), panelObject->transform());
            PosesUI::Button b;
            b.selected = button->AddComponent<ui::Image>();
            b.outline = world.CreateGameObject("Outline", button->transform());
            panel->buttons.push_back(b);
        }
        // The panel is connected after its buttons are filled in, so their position in the list
        // already matches the pose index.
        panel->InitPosesHandler(poses);
    }
    bool Highlighted(int j) const {
        const PosesUI::Button& b = panel->buttons[static_cast<std::size_t>(j)];
        // Both the colour and the outline must be set, so a false result does not tell which one
        // is off.
        return b.selected->color() == Color::green && b.outline->activeSelf();
    }

    PosesUI* panel;
};

TEST_F(PosesPanelTest, AFittingPoseSelectsItsButtonAndAResetClearsIt) {
    EXPECT_FALSE(Highlighted(0));
    EXPECT_FALSE(Highlighted(1));
    panel->SetPose(1);
    sim.StepFrames(2);
    EXPECT_TRUE(Highlighted(1));
    EXPECT_FALSE(Highlighted(0));
    // The gray is checked separately, because a hidden outline alone would also make Highlighted
    // false.
    EXPECT_EQ(panel->buttons[0].selected->color(), Color::gray);
    poses->E_CharacterAnimation_ShouldResetPose();
    // No frame is stepped after the reset, so the panel must clear its selection within the event
    // itself.
    EXPECT_EQ(panel->SelectedPose(), -1);
    EXPECT_FALSE(Highlighted(1));
}

TEST_F(PosesPanelTest, APoseThatDoesNotFitLeavesTheSelection) {
    panel->SetPose(0);
    sim.StepFrames(2);
    // From here the listener refuses poses but still reports the attempt, so the panel learns that
    // pose 1 failed and keeps pose 0 selected.
    fits = false;
    panel->SetPose(1);
    sim.StepFrames(2);
    EXPECT_EQ(panel->SelectedPose(), 0);
    EXPECT_TRUE(Highlighted(0));
    EXPECT_TRUE(log.Contains("Cant Stand Dont Apply This Pose !"));
    EXPECT_EQ(poses->CurrentPoseIndex(), 0);
}

}  // namespace
}  // namespace hs
