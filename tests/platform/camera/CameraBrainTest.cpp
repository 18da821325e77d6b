/*
 * Checks how a CameraBrain picks one virtual camera per frame, runs its pipeline and writes the
 * resulting pose to the real camera. Tests change priorities, enabled states or components, call
 * Frame, and read the pose or the active camera afterwards. A change of live camera is either a
 * cut or a blend, depending on whether the incoming camera's previous state is valid. Extensions
 * add a correction on top of the pose, while body components and direct moves set the pose
 * underneath it. Several tests depend on the order of work within one frame: behaviours first,
 * then the brains one after another.
 */
#include <functional>
#include <utility>
#include <vector>

#include "platform/camera/CameraExtension.h"
#include "tests/platform/camera/CameraFixture.h"

namespace hs::camera::test {
namespace {

// Moves the camera up by `offset` at the final stage and notes the frame
// times it was given.
class LiftExtension : public CameraExtension {
public:
    Vector3 offset{0, 1, 0};
    std::vector<float> frameTimes;
    void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float dt) override {
        // The callback is run for several stages in a frame; without this check the offset would
        // be added at each of them and frameTimes would hold more than one entry per frame.
        if (stage != CameraStage::Finalize) return;
        frameTimes.push_back(dt);
        // Goes into the state's correction and not into the transform, so the next frame starts
        // again from the unlifted position.
        state.PositionCorrection += offset;
    }
};

// Moves its object in LateUpdate: a follow point the cameras read.
class LateMover : public engine::Behaviour {
public:
    Vector3 step{1, 0, 0};

protected:
    void LateUpdate() override { transform()->SetPosition(transform()->position() + step); }
};

TEST_F(CameraTest, TheLiveCameraIsTheHighestPriorityThenTheOneEnabledLast) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    VirtualCamera* b = Vcam("B", {5, 0, 0});
    Frame();
    // Both have equal priority here, so B wins by having been enabled later.
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    a->Priority = 1;
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    a->Priority = 0;
    a->gameObject()->SetActive(false);
    // Switching off and on renews A's place in the enabling order, which beats B although B was
    // created later.
    a->gameObject()->SetActive(true);  // enabled again: newest among equals
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    a->gameObject()->SetActive(false);
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    // Disabling the component takes a camera out of the choice just as deactivating its object
    // does.
    b->SetEnabled(false);
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    // A parked camera is passed over whatever its priority, even with no other.
    a->gameObject()->SetActive(true);
    a->Priority = 50;
    a->Parked = true;
    b->SetEnabled(true);
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    b->Parked = true;
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
}

TEST_F(CameraTest, TheBrainCutsWithoutAValidPreviousStateAndBlendsWithOne) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    Frame();
    EXPECT_EQ(brain->CutCount(), 1);  // the first live camera
    ExpectNear(camera->transform()->position(), {0, 0, 0});

    VirtualCamera* b = Vcam("B", {10, 0, 0});
    // Says that B has a state to blend from. Left as created, the camera would be cut to, as A was
    // in the first frame.
    b->PreviousStateIsValid = true;
    Frame();
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(brain->CutCount(), 1);
    // After one frame of the blend the camera is strictly between A at 0 and B at 10.
    const float x = camera->transform()->position().x;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 10);
    // 40 frames at 1/60 second are about 0.67 seconds.
    for (int i = 0; i < 40; ++i) Frame();  // past the half-second blend
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(camera->transform()->position(), {10, 0, 0});

    // Back to A, marked fresh: a cut at once.
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    // Without this the return to A would blend, since A has been live before.
    a->PreviousStateIsValid = false;
    Frame();
    EXPECT_EQ(brain->CutCount(), 2);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(camera->transform()->position(), {0, 0, 0});

    // A live camera marked fresh mid-blend ends the blend.
    b->gameObject()->SetActive(false);
    // Enabled again, B is the newest of two equal cameras and becomes live. Its previous state is
    // still marked valid, so this starts as a blend.
    b->gameObject()->SetActive(true);
    Frame();
    EXPECT_TRUE(brain->IsBlending());
    b->PreviousStateIsValid = false;
    Frame();
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(camera->transform()->position(), {10, 0, 0});
}

TEST_F(CameraTest, ExtensionsCorrectTheFinalPoseButNotTheCamerasOwnTransform) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    a->Lens.FieldOfView = 40;
    auto* lift = a->gameObject()->AddComponent<LiftExtension>();
    Frame();
    // A second frame is needed to tell a correction from a build-up: if the lift were written into
    // the virtual camera's own transform, the height would now be 2.
    Frame();
    ExpectNear(camera->transform()->position(), {0, 1, 0});
    ExpectNear(a->transform()->position(), {0, 0, 0});  // no build-up frame after frame
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
    ASSERT_EQ(lift->frameTimes.size(), 2u);
    // A negative frame time is how an extension learns that there is no earlier state to continue
    // from.
    EXPECT_LT(lift->frameTimes[0], 0);  // first update: no previous state
    EXPECT_GT(lift->frameTimes[1], 0);
}

TEST_F(CameraTest, AnOrbitCircleItsTargetAndAPanTiltTurnsInPlace) {
    engine::Transform* target = Point("Target", {0, 1, 0});
    VirtualCamera* orbit = Vcam("Orbit", {});
    orbit->Target.TrackingTarget = target;
    auto* follow = orbit->gameObject()->AddComponent<OrbitalFollow>();
    follow->Radius = 4;
    // At 90 degrees the camera looks along +x, so it stands 4 behind the target on that axis: (0,
    // 1, 0) - 4 * (1, 0, 0) = (-4, 1, 0).
    follow->HorizontalAxis.Value = 90;
    follow->VerticalAxis.Value = 0;
    Frame();
    ExpectNear(camera->transform()->position(), {-4, 1, 0});
    ExpectNear(camera->transform()->forward(), {1, 0, 0});
    // The radial value scales the radius: 4 * 0.5 = 2, which puts the camera at x = -2.
    follow->RadialAxis = {0.5f, 1, {0.5f, 2}, false};
    Frame();
    ExpectNear(camera->transform()->position(), {-2, 1, 0});

    // Created last with equal priority, this camera takes over from the orbit. It is cut to, so
    // one frame is enough to reach its final pose.
    VirtualCamera* fps = Vcam("Fps", {});
    fps->Target.TrackingTarget = target;
    auto* panTilt = fps->gameObject()->AddComponent<PanTilt>();
    panTilt->TiltAxis.Value = 30;
    panTilt->PanAxis.Value = 0;
    Frame();
    ExpectNear(camera->transform()->position(), {0, 1, 0});
    // At 30 degrees of tilt the forward vector has y = -sin(30) = -0.5.
    EXPECT_LT(camera->transform()->forward().y, -0.4f);  // positive tilt looks down
}

TEST_F(CameraTest, TheBrainRunsAfterEveryLateUpdateOfTheFrame) {
    engine::Transform* target = Point("Target", {0, 0, 0});
    target->gameObject()->AddComponent<LateMover>();
    VirtualCamera* fps = Vcam("Fps", {});
    fps->Target.TrackingTarget = target;
    fps->gameObject()->AddComponent<PanTilt>();
    Frame();
    // The target has moved to x = 1 in this frame's LateUpdate. A brain that ran before it would
    // leave the camera one step behind, at 0.
    ExpectNear(camera->transform()->position(), target->position());
    Frame();
    ExpectNear(camera->transform()->position(), target->position());
}

// Adds a LiftExtension to its camera the first time it runs.
class AddsAnExtension : public CameraExtension {
public:
    LiftExtension* added = nullptr;
    void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage, CameraState&, float) override {
        // Adds only once; otherwise each stage of each frame would add another extension.
        if (!added) added = vcam.gameObject()->AddComponent<LiftExtension>();
    }
};

// Every brain of a World agrees on the live camera, also when switching to
// it made a listener of the first brain hand the view to another camera in
// the same pass, and when an extension did so while the pipeline ran.
TEST_F(CameraTest, ABrainLaterInThePassSeesASwitchAnEarlierOneCaused) {
    CameraBrain* second = engine::GameObject::Create("Second Camera")->AddComponent<CameraBrain>();
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    VirtualCamera* b = Vcam("B", {5, 0, 0});
    // A wins the first choice with 1 against -1. The listener then raises B to 2 while the first
    // brain is still switching, so the second brain has to choose again instead of taking over the
    // earlier result.
    b->Priority = -1;
    a->Priority = 1;
    brain->onCameraActivated.AddListener([&](VirtualCamera* incoming, VirtualCamera*) {
        if (incoming == a) b->Priority = 2;
    });
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_EQ(second->ActiveVirtualCamera(), b);
    ExpectNear(second->transform()->position(), {5, 0, 0});
    // The first brain keeps A for the frame in which the change happened and catches up here.
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    EXPECT_EQ(second->ActiveVirtualCamera(), b);

    // Makes the same kind of change from inside the pipeline, after the first brain has already
    // settled on its camera.
    struct RaisesAnother : CameraExtension {
        VirtualCamera* other = nullptr;
        void PostPipelineStageCallback(VirtualCamera&, CameraStage, CameraState&, float) override {
            other->Priority = 10;
        }
    };
    VirtualCamera* c = Vcam("C", {0, 7, 0});
    // 5 beats the 2 that B was given, so the first brain runs C, whose extension lifts D to 10
    // before the second brain chooses.
    c->Priority = 5;
    VirtualCamera* d = Vcam("D", {0, 9, 0});
    d->Priority = 0;
    // other must be set before the next Frame, because the callback uses it without a null check.
    c->gameObject()->AddComponent<RaisesAnother>()->other = d;
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);
    EXPECT_EQ(second->ActiveVirtualCamera(), d);
}

TEST_F(CameraTest, AnExtensionAddedWhileThePipelineRunsJoinsFromTheNextFrame) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    auto* adder = a->gameObject()->AddComponent<AddsAnExtension>();
    Frame();
    ASSERT_NE(adder->added, nullptr);
    // The new extension was added during the pass but not called in it, so the first frame shows
    // no lift.
    EXPECT_TRUE(adder->added->frameTimes.empty());
    ExpectNear(camera->transform()->position(), {0, 0, 0});
    Frame();
    EXPECT_EQ(adder->added->frameTimes.size(), 1u);
    ExpectNear(camera->transform()->position(), {0, 1, 0});
}

// The pipeline's steps are the camera's enabled components of this frame,
// whatever was added, switched or taken away since the last.
TEST_F(CameraTest, ThePipelineFollowsTheComponentsAsTheyChange) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    engine::GameObject& go = *a->gameObject();
    auto* lift = go.AddComponent<LiftExtension>();
    LiftExtension* other = nullptr;
    engine::Transform* target = Point("Target", {0, 0, 5});
    // The target is set from the start but moves nothing until a body component is there to follow
    // it.
    a->Target.TrackingTarget = target;
    OrbitalFollow* orbit = nullptr;
    struct Case {
        const char* what;
        std::function<void()> change;
        Vector3 position;
    };
    // The cases build on each other and must stay in this order. With the target at z = 5 and a
    // radius of 4, the body puts the camera at (0, 0, 1), and the two offsets add (1, 2, 0) to
    // give (1, 2, 1). Switching the body off leaves the camera where it was put; moving it to (3,
    // 0, 0) then gives (4, 2, 0).
    const std::vector<Case> cases = {
        {"one extension", [] {}, {0, 1, 0}},
        {"it is switched off", [&] { lift->SetEnabled(false); }, {0, 0, 0}},
        {"and on", [&] { lift->SetEnabled(true); }, {0, 1, 0}},
        {"it is replaced by another",
         [&] {
             // Destroyed at once, so the old extension is already gone when the next frame gathers
             // the pipeline.
             world.DestroyImmediate(lift);
             other = go.AddComponent<LiftExtension>();
             other->offset = {0, 2, 0};
         },
         {0, 2, 0}},
        {"a second one joins", [&] { go.AddComponent<LiftExtension>()->offset = {1, 0, 0}; }, {1, 2, 0}},
        {"a body joins",
         [&] {
             orbit = go.AddComponent<OrbitalFollow>();
             orbit->Radius = 4;
             orbit->HorizontalAxis.Value = 0;
             orbit->VerticalAxis.Value = 0;
         },
         {1, 2, 1}},
        {"the body is switched off", [&] { orbit->SetEnabled(false); }, {1, 2, 1}},
        {"and gone, the camera moved", [&] {
             world.DestroyImmediate(orbit);
             a->transform()->SetPosition({3, 0, 0});
         },
         {4, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Frame();
        ExpectNear(camera->transform()->position(), c.position);
    }
}

// The brain skips writing a pose it already wrote: whatever moves its
// transform in between (its parent, a direct set) must not stick.
TEST_F(CameraTest, TheRealCameraComesBackToTheLivePoseWhateverMovedItBetweenFrames) {
    engine::Transform* holder = Point("Holder", {0, 0, 0});
    // Under a parent, the camera can be displaced without its own local values changing, which a
    // check of those values alone would miss.
    brain->transform()->SetParent(holder, false);
    VirtualCamera* a = Vcam("A", {1, 2, 3});
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"nothing", [] {}},
        {"its parent moves", [&] { holder->SetPosition({5, 0, 0}); }},
        {"its parent turns", [&] { holder->SetRotation(Quaternion::Euler(0, 90, 0)); }},
        {"it is set directly", [&] { camera->transform()->SetPosition({-4, 0, 0}); }},
        {"its parent is taken away", [&] { brain->transform()->SetParent(nullptr, true); }},
    };
    for (const auto& [what, move] : moves) {
        SCOPED_TRACE(what);
        // The first frame writes the live pose, the move disturbs it, and the second frame has to
        // write it again although the virtual camera has not changed. The moves add up: the holder
        // is still at x = 5 when it turns.
        Frame();
        move();
        Frame();
        ExpectNear(camera->transform()->position(), a->transform()->position());
        EXPECT_LT(Quaternion::Angle(camera->transform()->rotation(), a->transform()->rotation()), 0.01f);
    }
}

}  // namespace
}  // namespace hs::camera::test
