#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/Mathf.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace hs::physics::test {
namespace {

constexpr float kTick = 1.0f / 60;

// A character 2 m tall and 0.5 m wide whose feet are at its object's
// position, on a floor whose top is y = 0.
class CharacterControllerTest : public PhysicsTest {
protected:
    CharacterControllerTest() {
        Floor();
        character = Object("Character", {0, 0.1f, 0})->AddComponent<CharacterController>();
        character->SetCenter({0, 1, 0});
        Settle();
    }

    Vector3 Feet() const { return character->transform()->position(); }

    // Gravity alone until the character stands.
    void Settle() {
        for (int i = 0; i < 120; ++i)
            if (HasAny(character->Move({0, -5 * kTick, 0}), CollisionFlags::Below)) return;
    }

    // Walks at `speed` (m/s, horizontal) for `seconds`, pressed down as a
    // grounded walker is.
    CollisionFlags Walk(Vector3 speed, float seconds) {
        CollisionFlags all = CollisionFlags::None;
        for (float t = 0; t < seconds; t += kTick) all |= character->Move(speed * kTick + Vector3{0, -2 * kTick, 0});
        return all;
    }

    CharacterController* character = nullptr;
};

TEST_F(CharacterControllerTest, ItStandsOnTheFloorAtItsSkinWidth) {
    EXPECT_TRUE(character->isGrounded());
    EXPECT_EQ(character->collisionFlags(), CollisionFlags::Below);
    EXPECT_NEAR(Feet().y, character->skinWidth(), 3e-3f);
    // Pressed down again it stays put.
    EXPECT_EQ(character->Move({0, -0.5f, 0}), CollisionFlags::Below);
    EXPECT_NEAR(Feet().y, character->skinWidth(), 3e-3f);
    // Walking on flat ground keeps it grounded.
    EXPECT_EQ(Walk({3, 0, 0}, 1), CollisionFlags::Below);
    EXPECT_NEAR(Feet().x, 3, 0.05f);
    EXPECT_NEAR(Feet().y, character->skinWidth(), 3e-3f);
    // Off the ground it falls and is not grounded.
    EXPECT_EQ(character->Move({0, 0.5f, 0}), CollisionFlags::None);
    EXPECT_FALSE(character->isGrounded());
}

TEST_F(CharacterControllerTest, ItSlidesAlongAWallItWalksInto) {
    Box("Wall", {3, 2, 0}, {1, 4, 40});  // face at x = 2.5
    CollisionFlags flags = Walk(Vector3(1, 0, 1).normalized() * 4, 2);
    EXPECT_TRUE(HasAny(flags, CollisionFlags::Sides));
    EXPECT_TRUE(character->isGrounded());
    float gap = 2.5f - (Feet().x + character->radius());
    EXPECT_NEAR(gap, character->skinWidth(), 5e-3f);
    EXPECT_GT(Feet().z, 4.5f);  // kept most of its speed along the wall
}

TEST_F(CharacterControllerTest, ItStopsInACorner) {
    Box("WallX", {3, 2, 0}, {1, 4, 40});
    Box("WallZ", {0, 2, 3}, {40, 4, 1});
    Walk(Vector3(1, 0, 1).normalized() * 4, 2);
    EXPECT_NEAR(Feet().x, 2.5f - 0.5f - character->skinWidth(), 5e-3f);
    EXPECT_NEAR(Feet().z, 2.5f - 0.5f - character->skinWidth(), 5e-3f);
}

struct StepCase {
    const char* name;
    float height;
    bool climbs;
};

TEST_F(CharacterControllerTest, ItClimbsStepsUpToItsStepOffset) {
    const StepCase cases[] = {
        {"a kerb", 0.1f, true},
        {"a stair", 0.25f, true},
        {"a ledge above the step offset", 0.45f, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* step = Box("Step", {4, c.height / 2, 0}, {4, c.height, 4});  // from x = 2
        character->transform()->SetPosition({0, 0.1f, 0});
        Settle();
        CollisionFlags flags = Walk({3, 0, 0}, 1.5f);
        if (c.climbs) {
            EXPECT_GT(Feet().x, 3.5f);
            EXPECT_NEAR(Feet().y, c.height + character->skinWidth(), 5e-3f);
            EXPECT_TRUE(character->isGrounded());
        } else {
            EXPECT_LT(Feet().x, 2);
            EXPECT_TRUE(HasAny(flags, CollisionFlags::Sides));
            EXPECT_NEAR(Feet().y, character->skinWidth(), 5e-3f);
        }
        world.DestroyImmediate(step->gameObject());
    }
}

struct SlopeCase {
    const char* name;
    float degrees;
    bool climbs;
};

TEST_F(CharacterControllerTest, ItWalksUpSlopesWithinItsLimitOnly) {
    const SlopeCase cases[] = {
        {"gentle", 20, true},
        {"within the limit", 40, true},
        {"steeper than the limit", 60, false},
    };
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A ramp rising along +x from x = 2, 10 m long.
        float angle = c.degrees * Mathf::Deg2Rad;
        engine::GameObject* ramp = Object("Ramp", {0, 0, 0});
        ramp->transform()->SetPosition({2 + 5 * std::cos(angle) + 0.5f * std::sin(angle),
                                        5 * std::sin(angle) - 0.5f * std::cos(angle), 0});
        ramp->transform()->SetRotation(Quaternion::Euler(0, 0, c.degrees));
        ramp->AddComponent<BoxCollider>()->SetSize({10, 1, 6});
        character->transform()->SetPosition({0, 0.1f, 0});
        Settle();
        Walk({2, 0, 0}, 2.5f);
        if (c.climbs) {
            EXPECT_GT(Feet().y, 1.0f);
            EXPECT_TRUE(character->isGrounded());
        } else {
            EXPECT_LT(Feet().y, character->stepOffset() + 0.1f);
            EXPECT_LT(Feet().x, 2.5f);
        }
        world.DestroyImmediate(ramp);
    }
}

TEST_F(CharacterControllerTest, ItStaysGroundedWalkingDownASlopeAndFallsOffALedge) {
    // A 25-degree ramp falling along +x from a 2 m high platform.
    Box("Platform", {-5, 1, 0}, {6, 2, 6});  // top y = 2, edge at x = -2
    float angle = 25 * Mathf::Deg2Rad;
    engine::GameObject* ramp = Object("Ramp", {0, 0, 0});
    float along = 2 / std::sin(angle);
    ramp->transform()->SetRotation(Quaternion::Euler(0, 0, -25));
    ramp->transform()->SetPosition({-2 + along / 2 * std::cos(angle) - 0.5f * std::sin(angle),
                                    2 - along / 2 * std::sin(angle) - 0.5f * std::cos(angle), 0});
    ramp->AddComponent<BoxCollider>()->SetSize({along, 1, 6});

    character->transform()->SetPosition({-4, 2.1f, 0});
    Settle();
    ASSERT_NEAR(Feet().y, 2 + character->skinWidth(), 5e-3f);
    bool alwaysGrounded = true;
    for (float t = 0; t < 1.2f; t += kTick) {
        character->Move(Vector3{3 * kTick, -2 * kTick, 0});
        alwaysGrounded = alwaysGrounded && character->isGrounded();
    }
    EXPECT_TRUE(alwaysGrounded);
    EXPECT_LT(Feet().y, 1.5f);

    // Off the platform's back edge there is nothing within a step: it falls.
    character->transform()->SetPosition({-6, 2.1f, 0});
    Settle();
    for (float t = 0; t < 1.5f && character->isGrounded(); t += kTick) character->Move(Vector3{-3 * kTick, -2 * kTick, 0});
    EXPECT_FALSE(character->isGrounded());
    EXPECT_LT(Feet().x, -7.9f);
}

TEST_F(CharacterControllerTest, OnASlopeTooSteepToStandOnItSlidesDown) {
    engine::GameObject* ramp = Object("Ramp", {0, 0, 0});
    ramp->transform()->SetRotation(Quaternion::Euler(0, 0, 60));
    ramp->transform()->SetPosition({4, 2, 0});
    ramp->AddComponent<BoxCollider>()->SetSize({6, 0.5f, 6});
    // Dropped onto its face, well above the floor.
    character->transform()->SetPosition({3.2f, 3.5f, 0});
    CollisionFlags flags = CollisionFlags::None;
    for (int i = 0; i < 60; ++i) flags |= character->Move({0, -5 * kTick, 0});
    EXPECT_TRUE(HasAny(flags, CollisionFlags::Sides));
    EXPECT_LT(Feet().x, 3.2f);  // pushed away down the slope
    Settle();
    EXPECT_NEAR(Feet().y, character->skinWidth(), 5e-3f);  // and down to the floor
}

TEST_F(CharacterControllerTest, ItBumpsItsHeadOnALowCeiling) {
    Box("Ceiling", {0, 2.75f, 0}, {10, 0.5f, 10});  // underside at y = 2.5
    EXPECT_EQ(character->Move({0, 1, 0}), CollisionFlags::Above);
    EXPECT_FALSE(character->isGrounded());
    float headroom = 2.5f - (Feet().y + character->height());
    EXPECT_NEAR(headroom, character->skinWidth(), 5e-3f);
    // Walking under it is fine: the step up is cut by the ceiling.
    Settle();
    EXPECT_EQ(Walk({3, 0, 0}, 0.5f), CollisionFlags::Below);
    EXPECT_NEAR(Feet().x, 1.5f, 0.05f);
}

// The step lifts the capsule before it walks. What only the lifted capsule
// meets must not stop a character that fits under it standing, whatever
// the obstacle; walls met the same way at both heights are the other
// tests' business. A slim character with a high step touches such an
// obstacle with the straight side of its lifted capsule.
TEST_F(CharacterControllerTest, ItWalksUnderWhatItsStepWouldLiftItInto) {
    struct Case {
        const char* name;
        // Across x = 2.5..3.5, its underside above the standing head
        // (2.16 with the skin) and below the lifted one's (2.66).
        std::function<engine::GameObject*()> place;
    };
    const Case cases[] = {
        {"a beam", [&] { return Box("Beam", {3, 2.55f, 0}, {1, 0.5f, 10})->gameObject(); }},
        {"a beam turned about the vertical",
         [&] {
             BoxCollider* beam = Box("Beam", {3, 2.55f, 0}, {1, 0.5f, 10});
             beam->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
             return beam->gameObject();
         }},
        {"a tilted beam",
         [&] {
             BoxCollider* beam = Box("Beam", {3, 2.6f, 0}, {1, 0.5f, 10});
             beam->transform()->SetRotation(Quaternion::Euler(0, 0, 10));
             return beam->gameObject();
         }},
        {"a long beam lying on its side",
         [&] {
             BoxCollider* beam = Box("Beam", {5.5f, 2.45f, 0}, {0.3f, 6, 10});  // across x = 2.5..8.5
             beam->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
             return beam->gameObject();
         }},
        {"a pole lying across its way",
         [&] {
             auto* pole = Object("Pole", {3, 2.45f, 0})->AddComponent<CapsuleCollider>();
             pole->SetDirection(2);
             pole->SetRadius(0.1f);
             pole->SetHeight(6);
             return pole->gameObject();
         }},
        {"a slim character hanging above",
         [&] {
             auto* other = Object("Hanging", {3, 2.25f, 0})->AddComponent<CharacterController>();
             other->SetCenter({0, 1, 0});
             other->SetRadius(0.1f);
             return other->gameObject();
         }},
    };
    character->SetRadius(0.1f);
    character->SetStepOffset(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* obstacle = c.place();
        character->transform()->SetPosition({0, 0.1f, 0});
        Settle();
        Walk({3, 0, 0}, 1.5f);
        EXPECT_GT(Feet().x, 4);
        EXPECT_NEAR(Feet().y, character->skinWidth(), 5e-3f);
        EXPECT_TRUE(character->isGrounded());
        world.DestroyImmediate(obstacle);
    }
}

TEST_F(CharacterControllerTest, SizesChangeAtRunTimeAndItGetsOutOfWhatItGrewInto) {
    Box("Ceiling", {0, 2.75f, 0}, {10, 0.5f, 10});
    character->SetHeight(1);
    character->SetCenter({0, 0.5f, 0});
    // A crouched capsule fits under a 1.2 m beam it would not stand under.
    Box("Beam", {3, 1.45f, 0}, {1, 0.5f, 10});  // underside at 1.2
    Walk({3, 0, 0}, 1.5f);
    EXPECT_GT(Feet().x, 3.5f);

    // Standing up under the low ceiling: the grown capsule is pushed out
    // downward at the next move, never through the floor.
    character->transform()->SetPosition({6, character->skinWidth(), 0});
    character->SetHeight(2.6f);
    character->SetCenter({0, 1.3f, 0});
    character->Move({0, -0.01f, 0});
    EXPECT_GT(Feet().y, -0.01f);
    EXPECT_FALSE(Physics::Raycast(character->worldCenter(), Vector3::up, 0.1f));
}

TEST_F(CharacterControllerTest, WhileInactiveItTakesWritesAndTeleportsButDoesNotMove) {
    character->gameObject()->SetActive(false);
    character->SetRadius(0.3f);
    character->SetStepOffset(0.2f);
    character->transform()->SetPosition({5, 3, 5});
    EXPECT_EQ(character->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Feet(), Vector3(5, 3, 5));
    EXPECT_FALSE(Physics::Raycast({5, 10, 5}, Vector3::down, 6.9f));  // no capsule while inactive

    character->gameObject()->SetActive(true);
    EXPECT_EQ(character->radius(), 0.3f);
    EXPECT_EQ(character->stepOffset(), 0.2f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 10, 5}, Vector3::down, hit));
    EXPECT_EQ(hit.collider, character);
    Settle();
    EXPECT_NEAR(Feet().y, character->skinWidth(), 3e-3f);
    EXPECT_NEAR(Feet().x, 5, 1e-3f);
}

TEST_F(CharacterControllerTest, HostileValuesChangeNothing) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    Vector3 before = Feet();
    for (Vector3 motion : {Vector3{kNaN, 0, 0}, Vector3{0, kInf, 0}, Vector3{0, 0, -kInf}}) {
        EXPECT_EQ(character->Move(motion), CollisionFlags::None);
        EXPECT_EQ(Feet(), before);
    }
    character->SetHeight(kNaN);
    character->SetRadius(kInf);
    character->SetCenter({kNaN, 0, 0});
    character->SetSlopeLimit(kNaN);
    EXPECT_EQ(character->height(), 2);
    EXPECT_EQ(character->radius(), 0.5f);
    EXPECT_EQ(character->center(), Vector3(0, 1, 0));
    EXPECT_EQ(character->slopeLimit(), 45);
    character->SetHeight(-1);
    EXPECT_EQ(character->height(), 0);
    EXPECT_EQ(character->Move({0.5f, 0, 0}), CollisionFlags::None);  // still a sphere, still moves
    EXPECT_NEAR(Feet().x, 0.5f, 1e-3f);
}

TEST_F(CharacterControllerTest, ItKeepsOutOfOtherCharactersAndOfLayersItCollidesWith) {
    auto* other = Object("Other", {2, 0.1f, 0})->AddComponent<CharacterController>();
    other->SetCenter({0, 1, 0});
    Walk({3, 0, 0}, 1);
    EXPECT_NEAR(Feet().x, 2 - 1 - character->skinWidth(), 5e-3f);

    other->gameObject()->SetLayer(9);
    Physics::IgnoreLayerCollision(0, 9);
    Walk({3, 0, 0}, 1);
    EXPECT_GT(Feet().x, 3);
    Physics::IgnoreLayerCollision(0, 9, false);

    Box("Zone", {6, 1, 0}, {2, 2, 2})->SetIsTrigger(true);
    Walk({3, 0, 0}, 1);
    EXPECT_GT(Feet().x, 6);  // a trigger never blocks
}

// A character at rest repeats the same move every tick and is answered from
// its last one; anything that changes what that move meets must be seen.
TEST_F(CharacterControllerTest, AtRestItStillSeesEveryChangeAroundIt) {
    enum class Then { Falls, IsPushed };
    struct Case {
        const char* name;
        std::function<void(BoxCollider& ledge, CharacterController& self)> change;
        Then then;
    };
    auto shift = [](engine::Transform& t, Vector3 by) { t.SetPosition(t.position() + by); };
    auto ignoreLayer9 = [](engine::GameObject& go) {
        go.SetLayer(9);
        Physics::IgnoreLayerCollision(0, 9);
    };
    const Case cases[] = {
        {"ledge moved down", [&](BoxCollider& l, CharacterController&) { shift(*l.transform(), {0, -0.2f, 0}); },
         Then::Falls},
        {"ledge disabled", [](BoxCollider& l, CharacterController&) { l.SetEnabled(false); }, Then::Falls},
        {"ledge deactivated", [](BoxCollider& l, CharacterController&) { l.gameObject()->SetActive(false); },
         Then::Falls},
        {"ledge made a trigger", [](BoxCollider& l, CharacterController&) { l.SetIsTrigger(true); }, Then::Falls},
        {"ledge shrunk", [](BoxCollider& l, CharacterController&) { l.SetSize({4, 0.2f, 4}); }, Then::Falls},
        {"ledge onto an ignored layer", [&](BoxCollider& l, CharacterController&) { ignoreLayer9(*l.gameObject()); },
         Then::Falls},
        {"character onto a layer that ignores the ledge",
         [&](BoxCollider&, CharacterController& c) { ignoreLayer9(*c.gameObject()); }, Then::Falls},
        {"character lifted", [&](BoxCollider&, CharacterController& c) { shift(*c.transform(), {0, 1, 0}); },
         Then::Falls},
        {"crate appears inside it",
         [](BoxCollider& l, CharacterController&) {
             auto* crate = l.gameObject()->AddComponent<BoxCollider>();
             crate->SetCenter({0.6f, 1.5f, 0});
             crate->SetSize({0.5f, 0.5f, 0.5f});
         },
         Then::IsPushed},
        {"skin grown into the ledge", [](BoxCollider&, CharacterController& c) { c.SetSkinWidth(0.3f); },
         Then::IsPushed},
    };
    const Vector3 rest{0, -2 * kTick, 0};
    float x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 10;
        BoxCollider* ledge = Box("Ledge", {x, -0.5f, 0}, {4, 1, 4});
        auto* self = Object("Resting", {x, 0.1f, 0})->AddComponent<CharacterController>();
        self->SetCenter({0, 1, 0});
        for (int i = 0; i < 120 && !HasAny(self->Move(rest), CollisionFlags::Below); ++i) {
        }
        // Two moves that go nowhere: the second is answered from the first.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(self->Move(rest), CollisionFlags::Below);
            ASSERT_EQ(self->lastMotion(), Vector3::zero);
        }
        const Vector3 before = self->transform()->position();
        c.change(*ledge, *self);
        const Vector3 changed = self->transform()->position();
        const CollisionFlags flags = self->Move(rest);
        const Vector3 after = self->transform()->position();
        if (c.then == Then::Falls) {
            EXPECT_EQ(flags, CollisionFlags::None);
            EXPECT_NEAR(after.y, changed.y + rest.y, 1e-4f);
        } else {
            EXPECT_GT(Vector3::Distance(after, before), 0.01f);
        }
        Physics::IgnoreLayerCollision(0, 9, false);
        self->gameObject()->SetActive(false);
    }
}

}  // namespace
}  // namespace hs::physics::test
