/*
 * Checks which object the host's player is looking at and which calls that object then gets.
 * Probes are placed straight ahead of Ava, the room runs for a few frames, and each probe's list
 * of events shows the order of enter, use and exit.
 */
#include <string>
#include <vector>

#include "match/InteractionHandler.h"
#include "platform/physics/BoxCollider.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// A thing in the world that records how it is looked at.
class Probe final : public engine::Behaviour, public IInteractable {
public:
    // Changed in the middle of the test, so the handler has to ask CanInteract again while it is
    // already looking at the probe.
    bool locked = false;
    std::vector<std::string> events;
    bool CanInteract(engine::GameObject*) override { return !locked; }
    void Interact(engine::GameObject*) override { events.push_back("use"); }
    void OnLookEnter(engine::GameObject*) override { events.push_back("enter"); }
    void OnLookExit(engine::GameObject*) override { events.push_back("exit"); }
};

class InteractionHandlerTest : public MatchFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Open({"Ava", "Ben"})); }

    Probe* PlaceAhead(PlayerSpawner& player, float metres) {
        engine::Transform* t = player.transform();
        engine::GameObject* object = Host().CreateGameObject("Probe");
        object->transform()->SetPosition(t->position() + t->forward() * metres);
        // The box is tall and wide enough to be met by a level look, yet thin, so probes at 1 m
        // and 2 m do not overlap.
        object->AddComponent<physics::BoxCollider>()->SetSize(Vector3(0.5f, 2, 0.2f));
        return object->AddComponent<Probe>();
    }
};

TEST_F(InteractionHandlerTest, OnlyTheHostsOwnPlayerLooksAndTheNearestAcceptingThingWins) {
    // Clients disable theirs; the host keeps only its own player's.
    room.In(Phone(1), [&] {
        for (const auto& p : PlayerSpawner::ActiveSpawners())
            if (auto* h = p->GetComponent<InteractionHandler>()) {
                EXPECT_FALSE(h->enabled());
            }
        return 0;
    });
    PlayerSpawner* ava = HostCopy("Ava");
    PlayerSpawner* ben = HostCopy("Ben");
    room.In(Host(), [&] {
        EXPECT_TRUE(ava->GetComponent<InteractionHandler>()->enabled());
        EXPECT_FALSE(ben->GetComponent<InteractionHandler>()->enabled());
        return 0;
    });
    // The far probe is created first, so the near one cannot win just by being the older object.
    Probe* far = room.In(Host(), [&] { return PlaceAhead(*ava, 2); });
    Probe* near = room.In(Host(), [&] { return PlaceAhead(*ava, 1); });
    room.Run(0.1);
    EXPECT_EQ(near->events, std::vector<std::string>{"enter"});
    EXPECT_TRUE(far->events.empty());
    // A locked one is passed over for the next.
    near->locked = true;
    room.Run(0.1);
    // Neither the player nor the probe moved. The exit comes only because the probe stopped
    // accepting.
    EXPECT_EQ(near->events, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(far->events, std::vector<std::string>{"enter"});
    room.In(Host(), [&] {
        ava->GetComponent<InteractionHandler>()->Interact();
        // Switching the handler off must also end the current look. No frame runs before the
        // check, so the exit has to be sent within this call.
        ava->GetComponent<InteractionHandler>()->SetEnabled(false);
        return 0;
    });
    EXPECT_EQ(far->events, (std::vector<std::string>{"enter", "use", "exit"}));
}

}  // namespace
}  // namespace hs
