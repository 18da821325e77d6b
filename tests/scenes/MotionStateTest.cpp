#include "tests/scenes/MovementRoom.h"

namespace hs::movement_test {
namespace {

using B = PlayerInputButton;

// The host writes a character's networked motion only where a value
// differs, so a run of equal records, a value set back to an earlier one
// and a change after a still stretch must all still reach every phone.
class MotionStateTest : public MovementRoom {
protected:
    void SetUp() override { OpenRoom(2); }

    struct Seen {
        float yaw;
        Vector2 stick;
        bool sprinting;
        bool airborne;
    };
    Seen SeenOn(Phone& phone) {
        return In(phone, [&] {
            ThirdPersonController* c = ControllerOf(phone, PlayerOf(1));
            return Seen{c->LookYaw(), c->GetInputVector(), c->IsSprinting(), c->IsAirborne()};
        });
    }
};

TEST_F(MotionStateTest, EveryChangeReachesEveryPhoneAfterEqualAndRepeatedValues) {
    Place(PlayerOf(1), {0, 0, -3});
    Seconds(0.3);
    const struct Step {
        const char* name;
        PlayerNetworkInput record;
        Seen expected;
    } steps[] = {
        {"sprint at 30", Record({0, 1}, 30, {B::Sprint}), {30, {0, 1}, true, false}},
        {"the same again", Record({0, 1}, 30, {B::Sprint}), {30, {0, 1}, true, false}},
        {"stop, same look", Record({}, 30), {30, {}, false, false}},
        {"look back to 0", Record({}, 0), {0, {}, false, false}},
        {"sprint at 30 again", Record({0, 1}, 30, {B::Sprint}), {30, {0, 1}, true, false}},
        {"jump", Record({}, 30, {B::Jump}), {30, {}, false, true}},
        {"landed, jump held", Record({}, 30, {B::Jump}), {30, {}, false, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Send(ClientPhone(1), step.record);
        // A jump is seen in the air; every other step once it has settled.
        Seconds(std::string(step.name) == "jump" ? 0.3 : 1.5);
        for (Phone* phone : {&HostPhone(), &ClientPhone(1), &ClientPhone(2)}) {
            const Seen seen = SeenOn(*phone);
            EXPECT_NEAR(seen.yaw, step.expected.yaw, 1e-4f);
            EXPECT_EQ(seen.stick.x, step.expected.stick.x);
            EXPECT_EQ(seen.stick.y, step.expected.stick.y);
            EXPECT_EQ(seen.sprinting, step.expected.sprinting);
            EXPECT_EQ(seen.airborne, step.expected.airborne);
        }
    }
    // The host's copy of the buttons follows the record back to none.
    Send(ClientPhone(1), Record({}, 30));
    Seconds(0.2);
    EXPECT_EQ(In(HostPhone(), [&] { return SpawnerOf(HostPhone(), PlayerOf(1))->Net().PreviousButtons; }), 0u);
}

}  // namespace
}  // namespace hs::movement_test
