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
            canvas = Host().CreateGameObject("GameCanvas")->AddComponent<ui::CanvasGroup>();
            gameplay->GameCanvaGroup = canvas;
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

    GameplayManager* gameplay = nullptr;
    ui::CanvasGroup* canvas = nullptr;
    net::NetworkObject* me = nullptr;
};

TEST_F(MapMoveTransitionTest, WithoutAFlightTheInterfaceReturnsAfterTheEndsDelay) {
    Start();
    EXPECT_TRUE(Hidden());
    End(0.75f);
    room.Run(0.5);
    EXPECT_TRUE(Hidden());
    room.Run(0.4);
    EXPECT_TRUE(Shown());
}

TEST_F(MapMoveTransitionTest, ANewerStartVoidsAPendingEnd) {
    Start();
    End(2);
    room.Run(1);
    Start();
    room.Run(1.5);
    EXPECT_TRUE(Hidden());
    End(0);
    EXPECT_TRUE(Shown());
}

TEST_F(MapMoveTransitionTest, TheFlightHidesTheCharactersUntilItHasLanded) {
    TransitionManager* flight = room.In(Host(), [&] {
        engine::GameObject* object = me->gameObject();
        auto* t = Host().CreateGameObject("Transition", object->transform())->AddComponent<TransitionManager>();
        t->Player = Host().CreateGameObject("Hider", object->transform());
        t->transitionCamera = Host().CreateGameObject("FlightCamera", object->transform());
        t->transitionCamera->SetActive(false);
        return t;
    });
    room.Run(0.1);
    Start();
    EXPECT_FALSE(flight->Player->activeSelf());
    EXPECT_TRUE(flight->transitionCamera->activeSelf());
    room.Run(1.6);
    EXPECT_FLOAT_EQ(flight->Fly(), 1);
    EXPECT_TRUE(flight->IsHovering());
    End(0);
    room.Run(1.0);
    EXPECT_TRUE(Hidden());  // still landing
    room.Run(0.6);
    EXPECT_TRUE(flight->Player->activeSelf());
    EXPECT_FALSE(flight->transitionCamera->activeSelf());
    EXPECT_FALSE(flight->IsHovering());
    EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace hs
