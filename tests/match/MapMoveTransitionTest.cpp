#include "platform/render/Volume.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "player/TransitionManager.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// The host's own player's flight: both messages run on the host itself.
class MapMoveTransitionTest : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben"}));
        room.In(Host(), [&] {
            gameplay = Find<GameplayManager>(Host());
            canvas = gameplay->GameCanvaGroup.Get();
            me = HostCopy("Ava")->Object();
            return 0;
        });
    }
    void Start() {
        room.In(Host(), [&] {
            gameplay->StartMapMoveTransitionFor(me);
            return 0;
        });
    }
    void End(float delay) {
        room.In(Host(), [&] {
            gameplay->EndMapMoveTransitionFor(me, delay);
            return 0;
        });
    }
    bool Shown() const { return canvas->alpha() == 1 && canvas->interactable() && canvas->blocksRaycasts(); }
    bool Hidden() const { return canvas->alpha() == 0 && !canvas->interactable() && !canvas->blocksRaycasts(); }
    bool Locked() {
        return room.In(Host(), [&] { return HostCopy("Ava")->IsMapMoveTransitionLocked(); });
    }
    std::string Look() {
        return room.In(Host(), [&] {
            const render::VolumeProfile* look = render::Volume::ActiveProfile(Host());
            return look ? look->name : std::string("none");
        });
    }

    GameplayManager* gameplay = nullptr;
    ui::CanvasGroup* canvas = nullptr;
    net::NetworkObject* me = nullptr;
};

TEST_F(MapMoveTransitionTest, WithoutAFlightTheInterfaceAndLookReturnAfterTheEndsDelay) {
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(gameplay->UsernamesCanvaGroup.Get(), nullptr);
    HostCopy("Ava")->transitionManager = {};
    // A button of the game's interface cannot be pressed while it is hidden.
    auto* button = room.In(Host(), [&] {
        return Host().CreateGameObject("SomeButton", canvas->transform())->AddComponent<ui::Button>();
    });
    EXPECT_EQ(Look(), "GameLook");
    EXPECT_TRUE(button->IsInteractable());
    Start();
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(gameplay->UsernamesCanvaGroup->alpha(), 0);
    EXPECT_EQ(Look(), "TransitionLook");
    End(0.75f);
    room.Run(0.5);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Look(), "TransitionLook");
    room.Run(0.4);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(gameplay->UsernamesCanvaGroup->alpha(), 1);
    EXPECT_EQ(Look(), "GameLook");
    EXPECT_TRUE(button->IsInteractable());
}

TEST_F(MapMoveTransitionTest, ANewerStartVoidsAPendingEnd) {
    Start();
    End(2);
    room.Run(1);
    Start();
    room.Run(1.5);
    EXPECT_TRUE(Hidden());
    End(0);
    room.Run(1.6);  // the flight lands
    EXPECT_TRUE(Shown());
}

TEST_F(MapMoveTransitionTest, TheTemplatesFlightHidesTheCharactersUntilItHasLanded) {
    TransitionManager* flight = HostCopy("Ava")->GetTransitionManager();
    ASSERT_NE(flight, nullptr);
    ASSERT_TRUE(flight->Player && flight->PlayerHunter && flight->gunMesh && flight->transitionMusic &&
                flight->transitionAnimator && flight->transitionMeshRenderer);
    engine::GameObject* flyRig = flight->transitionAnimator->gameObject();
    EXPECT_FALSE(flyRig->activeSelf());
    ASSERT_TRUE(room.In(Host(), [&] { return HostCopy("Ava")->TryBeginMapMoveTransitionLock(); }));
    Start();
    EXPECT_FALSE(flight->Player->activeSelf());
    EXPECT_FALSE(flight->PlayerHunter->activeSelf());
    EXPECT_FALSE(flight->gunMesh->enabled());
    EXPECT_TRUE(flight->transitionCamera->activeSelf());
    EXPECT_TRUE(flyRig->activeSelf());
    EXPECT_TRUE(flight->transitionMusic->isPlaying());
    room.Run(1.6);
    EXPECT_FLOAT_EQ(flight->Fly(), 1);
    EXPECT_TRUE(flight->IsHovering());
    EXPECT_GT(flight->Opacity(), 0.5f);
    room.Run(1.0);
    EXPECT_FLOAT_EQ(flight->Opacity(), 1);
    End(0);
    EXPECT_EQ(Look(), "GameLook");
    room.Run(1.0);
    EXPECT_TRUE(Hidden());  // still landing
    EXPECT_TRUE(Locked());
    room.Run(0.6);
    EXPECT_FLOAT_EQ(flight->Fly(), 0);
    EXPECT_TRUE(flight->Player->activeSelf());
    EXPECT_TRUE(flight->PlayerHunter->activeSelf());
    EXPECT_TRUE(flight->gunMesh->enabled());
    EXPECT_FALSE(flight->poseMesh->activeSelf());
    EXPECT_FALSE(flight->transitionCamera->activeSelf());
    EXPECT_FALSE(flyRig->activeSelf());
    EXPECT_FALSE(flight->transitionMusic->isPlaying());
    EXPECT_FALSE(flight->IsHovering());
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(Locked());
    room.Run(1.0);
    EXPECT_FLOAT_EQ(flight->Opacity(), 0);
}

}  // namespace
}  // namespace hs
