/*
 * Checks how a hunter's shot is shown: how long the projectile flies, which surface it ends on,
 * where it starts, and what each phone in a room draws and plays. The first test is plain
 * arithmetic on the flight time. The next ones use a lone shooter in one World and place boxes
 * around it. The last ones open a room of three, let the host resolve a shot, run the room so that
 * the message reaches the clients, and compare the record that each phone's copy of the shooter
 * keeps of its last shot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Sim.h"
#include "platform/media/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "player/FusionWeaponVisibilitySetup.h"
#include "player/NetworkShotVisuals.h"
#include "scenes/GameLayers.h"
#include "scenes/ShotEffects.h"
#include "tests/match/MatchFixture.h"

namespace hs {
namespace {

// Compares the distance between the points and not each axis, and prints both points because a
// bare distance would not show which way the result is off.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_LT(Vector3::Distance(a, b), tolerance) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y
                                                  << "," << b.z;
}

TEST(ShotFlight, TheProjectileIsSeenAtLeastItsMinimumAndAtMostItsLongestFlight) {
    struct Case {
        const char* what;
        float distance, speed, minVisible, maxTravel, seconds;
    };
    // Distance over speed is cut to the longest flight and then raised to the minimum, so the
    // minimum wins when the two conflict. 5 / 1000 = 0.005 is raised to 0.03, 50 / 1000 = 0.05
    // stays as it is, and 200 / 1000 = 0.2 passes because a longest flight of 0 means no cap.
    const Case cases[] = {
        {"a hit 5 m away is held for the minimum", 5, 1000, 0.03f, 0.1f, 0.03f},
        {"the whole range takes the longest flight", 100, 1000, 0.03f, 0.1f, 0.1f},
        {"in between it is distance over speed", 50, 1000, 0.03f, 0.1f, 0.05f},
        {"a speed of 0 gives the minimum", 50, 0, 0.03f, 0.1f, 0.03f},
        {"no longest flight leaves it uncapped", 200, 1000, 0.03f, 0, 0.2f},
        {"a longest flight below the minimum gives the minimum", 100, 1000, 0.03f, 0.01f, 0.03f},
        {"a negative minimum counts as 0", 0, 1000, -1, 0.1f, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NetworkShotVisuals::FlightDuration(c.distance, c.speed, c.minVisible, c.maxTravel), c.seconds, 1e-6)
            << c.what;
}

// A shooter alone in a World, with scenery placed by each case.
class ShotVisualsAlone : public ::testing::Test {
protected:
    // The visuals and the fixture share one effect template, so a test can change a field of
    // effect afterwards and the next cast uses it. The body box is a child of the shooter and
    // reaches from y = 0 to y = 2, around the point the tests shoot from.
    ShotVisualsAlone() : world(sim.AddWorld("alone")), scope(world) {
        GameLayers::Register(world);
        shooter = world.CreateGameObject("Shooter");
        visuals = shooter->AddComponent<NetworkShotVisuals>();
        visuals->projectilePrefab = effect;
        body = Box("Body", Vector3(0, 1, 0), Vector3(0.6f, 2, 0.6f), shooter->transform());
    }

    // The box is centred on the given point: at z = 10 with a depth of 1, its near face is at 9.5.
    engine::GameObject* Box(const char* name, Vector3 at, Vector3 size, engine::Transform* parent = nullptr) {
        engine::GameObject* object = world.CreateGameObject(name, parent);
        object->transform()->SetPosition(at);
        object->AddComponent<physics::BoxCollider>()->SetSize(size);
        return object;
    }

    // Members are built in this order and destroyed in reverse. The world comes from sim and the
    // scope is opened on the world, so moving these lines would use something not yet built.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    std::shared_ptr<ProjectileEffectTemplate> effect = std::make_shared<ProjectileEffectTemplate>();
    engine::GameObject* shooter = nullptr;
    engine::GameObject* body = nullptr;
    NetworkShotVisuals* visuals = nullptr;
};

TEST_F(ShotVisualsAlone, TheVisualImpactIsTheNearestSurfaceOutsideTheShooter) {
    const Vector3 origin(0, 1, 0);  // inside the shooter's own body
    const Vector3 north(0, 0, 1);
    {
        SCOPED_TRACE("a miss flies the whole range with no impact");
        // Nothing but the shooter's own body is there yet. The end point is the full range of 100
        // along the aim, and the normal falls back to the reverse of the direction.
        auto miss = visuals->ResolveVisualImpact(origin, north);
        EXPECT_FALSE(miss.hasImpact);
        ExpectNear(miss.endPoint, Vector3(0, 1, 100));
        ExpectNear(miss.impactNormal, -north);
    }
    // A wall 10 m north, its face at z = 9.5; a shield of the shooter's own in front of it.
    Box("Wall", Vector3(0, 1, 10), Vector3(4, 4, 1));
    // Stands between the shooter and the wall but belongs to the shooter, so both kinds of cast
    // have to pass it and go on to the wall.
    Box("Shield", Vector3(0, 1, 3), Vector3(2, 2, 0.2f), shooter->transform());
    effect->collideOffset = 0.1f;
    for (float radius : {0.0f, 0.2f}) {
        SCOPED_TRACE(radius > 0 ? "sphere cast" : "ray");
        effect->colliderRadius = radius;
        auto hit = visuals->ResolveVisualImpact(origin, north);
        ASSERT_TRUE(hit.hasImpact);
        ExpectNear(hit.impactNormal, -north);
        // Both radii end at 9.4, so the sphere's own radius is not taken off the end point.
        EXPECT_NEAR(hit.endPoint.z, 9.5f - 0.1f, 0.02f);  // off the face by the collide offset
    }
    {
        SCOPED_TRACE("a sphere collider on the template wins over the radius");
        Box("Post", Vector3(0.5f, 1, 6), Vector3(0.2f, 4, 0.2f));  // beside the line, within 0.5 m of it
        effect->colliderRadius = 0;
        // The post covers x from 0.4 to 0.6, so a thin ray along x = 0 misses it and still ends at
        // the wall. The sphere of 0.5 set next reaches past 0.4 and meets the post, although
        // colliderRadius is still 0.
        EXPECT_NEAR(visuals->ResolveVisualImpact(origin, north).endPoint.z, 9.4f, 0.02f);
        effect->sphereColliderRadius = 0.5f;
        auto post = visuals->ResolveVisualImpact(origin, north);
        EXPECT_TRUE(post.hasImpact);
        EXPECT_LT(post.endPoint.z, 6.0f);
    }
}

TEST_F(ShotVisualsAlone, AnEmptyGunMaskMeetsEveryLayerButIgnoreRaycast) {
    // Its near face is at z = 4.9, in front of the wall, so a cast that included this layer would
    // stop here and not at 9.5.
    engine::GameObject* glass = Box("Glass", Vector3(0, 1, 5), Vector3(4, 4, 0.2f));
    glass->SetLayer(GameLayers::IgnoreRaycast);
    engine::GameObject* wall = Box("Wall", Vector3(0, 1, 10), Vector3(4, 4, 1));
    wall->SetLayer(GameLayers::Player);
    EXPECT_NEAR(visuals->ResolveVisualImpact(Vector3(0, 1, 0), Vector3(0, 0, 1)).endPoint.z, 9.5f, 0.02f);
    // A mask that is not empty is taken literally. With only Default in it, the wall on the Player
    // layer is no longer met and the shot counts as a miss.
    effect->gunLayerMask = 1u << GameLayers::Default;
    EXPECT_FALSE(visuals->ResolveVisualImpact(Vector3(0, 1, 0), Vector3(0, 0, 1)).hasImpact);
}

TEST_F(ShotVisualsAlone, TheSpawnPointIsTheActiveMuzzleElseTheGunElseTheFallback) {
    auto* weapon = shooter->AddComponent<FusionWeaponVisibilitySetup>();
    engine::GameObject* gun = world.CreateGameObject("Gun", shooter->transform());
    engine::GameObject* barrel = world.CreateGameObject("Barrel", gun->transform());
    // This muzzle lies three levels below the gun and the sight's lies two, with the barrel added
    // first. A search level by level would find the sight's muzzle, so the two orders can be told
    // apart.
    engine::GameObject* deep = world.CreateGameObject("Muzzle", world.CreateGameObject("Grip", barrel->transform())->transform());
    engine::GameObject* shallow = world.CreateGameObject("Muzzle", world.CreateGameObject("Sight", gun->transform())->transform());
    engine::GameObject* fallback = world.CreateGameObject("Fallback", shooter->transform());
    weapon->gunObject = gun;
    visuals->muzzleTransform = fallback->transform();

    // Depth first: the barrel's deep muzzle comes before the sight's.
    EXPECT_EQ(NetworkShotVisuals::FindMuzzle(*gun->transform()), deep->transform());
    struct Case {
        const char* what;
        bool gunActive, deepActive, fallbackActive;
        engine::GameObject* expected;
    };
    // In the second case the sight's muzzle is still active, yet the gun is expected: the first
    // muzzle found decides, and the search does not go on to another. In the third the deep muzzle
    // is switched on itself but sits under an inactive gun, so it does not count.
    const Case cases[] = {
        {"the active muzzle", true, true, true, deep},
        {"the gun when its muzzle is inactive", true, false, true, gun},
        {"the fallback when the gun is inactive", false, true, true, fallback},
        {"none when nothing is active", false, true, false, nullptr},
    };
    for (const Case& c : cases) {
        gun->SetActive(c.gunActive);
        deep->SetActive(c.deepActive);
        fallback->SetActive(c.fallbackActive);
        engine::Transform* spawn = visuals->ResolveSpawnPoint();
        EXPECT_EQ(spawn ? spawn->gameObject() : nullptr, c.expected) << c.what;
    }
    (void)shallow;
}

// Shots in a room on the Burger Joint map: Ben, a client, hunts from the
// west lane; Cai stands on it.
class ShotVisualsRoom : public MatchFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Open({"Ava", "Ben", "Cai"}));
        room.In(Host(), [&] {
            EXPECT_TRUE(Host().FindObjectOfType<GameplayManager>()->TrySetGameInProgress());
            MapsManager::Instance()->ConfirmMapForEveryone(0);
            HostCopy("Ben")->TrySetPlayerEnsemble(PlayerEnsemble::Hunter);
            HostCopy("Ben")->TeleportCurrentControllerTo(hunterAt, Quaternion::identity);
            HostCopy("Cai")->TeleportCurrentControllerTo(laneNear, Quaternion::identity);
            return 0;
        });
        // Lets the role, the map and both positions reach the three phones before a test shoots.
        room.Run(0.5);
    }

    NetworkShotVisuals* BenOn(engine::World& phone) {
        return room.PlayerPart<NetworkShotVisuals>(phone, "Ben");
    }

    // Hands the aim straight to the host's manager, so no input has to travel from Ben's phone.
    // Origin and target are raised by the same 0.9, which makes a shot at a point on the ground
    // level: from hunterAt to laneNear the direction is (0, 0, 1).
    void Shoot(Vector3 target) {
        room.In(Host(), [&] {
            PlayerNetworkInput input;
            input.HasAimRay = true;
            input.AimRayOrigin = hunterAt + Vector3(0, 0.9f, 0);
            input.AimRayDirection = (target + Vector3(0, 0.9f, 0) - input.AimRayOrigin).normalized();
            Host().FindObjectOfType<GameplayManager>()->ResolveHunterShot(HostCopy("Ben"), input);
            return 0;
        });
    }

    int Played(engine::World& phone) { return room.In(phone, [&] { return BenOn(phone)->playedShotCount(); }); }

    // Counts the sound objects in that phone's own world by their name, so a sound played twice
    // shows up as 2.
    int ShootSounds(engine::World& phone) {
        return room.In(phone, [&] {
            int n = 0;
            for (auto* source : phone.FindObjectsOfType<media::AudioSource>())
                n += source->gameObject()->name() == "3D Audio - Shoot" ? 1 : 0;
            return n;
        });
    }

    const Vector3 hunterAt{-10, 0, 96};
    const Vector3 laneNear{-10, 0, 100};
};

TEST_F(ShotVisualsRoom, EveryPhoneSeesTheShotFromItsOwnCopyOfTheGunToTheSameImpact) {
    Shoot(laneNear);
    room.Run(0.05);
    // Filled on the first pass and compared on the later ones, so the loop relies on the host
    // being first in room.phones.
    Vector3 hostEnd;
    for (engine::World* phone : room.phones) {
        SCOPED_TRACE(phone->name());
        room.In(*phone, [&] {
            NetworkShotVisuals* visuals = BenOn(*phone);
            // This ASSERT leaves the lambda and not the test, so the sound count below is still
            // checked and the remaining phones still get their turn.
            ASSERT_EQ(visuals->playedShotCount(), 1);
            const NetworkShotVisuals::PlayedShot& shot = visuals->lastShot();
            EXPECT_TRUE(shot.hasImpact);
            if (phone == &Host()) hostEnd = shot.endPoint;
            ExpectNear(shot.endPoint, hostEnd);  // sent as it is
            // Cai stands at z = 100, so an end between 99 and 100 is on the side facing the
            // hunter.
            EXPECT_GT(shot.endPoint.z, laneNear.z - 1);  // on Cai's capsule
            EXPECT_LT(shot.endPoint.z, laneNear.z);
            // From this phone's muzzle, moved forward by the spawn offset.
            engine::Transform* muzzle = visuals->ResolveSpawnPoint();
            ASSERT_NE(muzzle, nullptr);
            EXPECT_EQ(muzzle->gameObject()->name(), "Muzzle");
            // The start is measured from this phone's copy of the gun, while the end point came
            // from the host. Only the end is expected to agree between phones.
            EXPECT_NEAR(Vector3::Distance(shot.start, muzzle->position()), visuals->spawnOffset, 1e-4);
            // Ben's own phone draws it with its gun camera's layer.
            const bool bens = phone == room.phones[1];
            EXPECT_EQ(shot.layer, bens ? GameLayers::LocalWeapon : GameLayers::Default);
            ASSERT_TRUE(shot.muzzle);
            EXPECT_EQ(shot.muzzle->layer(), shot.layer);
            // The flash has no parent, so it stays where the shot was fired when the gun moves on.
            EXPECT_EQ(shot.muzzle->transform()->parent(), nullptr);
            ASSERT_TRUE(shot.projectile);
            EXPECT_EQ(shot.projectile->GetComponent<media::ParticleSystem>()->simulationSpace,
                      media::ParticleSystemSimulationSpace::World);
        });
        EXPECT_EQ(ShootSounds(*phone), 1);
    }
}

TEST_F(ShotVisualsRoom, TheEffectsFlyArriveAndGoAfterTheirLifetimes) {
    Shoot(laneNear);
    engine::World& host = Host();
    // Returns a copy, so each call gives a fresh look at the record. Its object handles turn false
    // once the object behind them has gone.
    auto shot = [&] { return room.In(host, [&] { return BenOn(host)->lastShot(); }); };
    const float flight = shot().flightSeconds;
    EXPECT_NEAR(flight, 0.03f, 1e-6);  // about 4 m: the minimum visible time
    // The room has not run since the shot, so the projectile is still on its way and no impact
    // effect may exist yet.
    EXPECT_FALSE(shot().impact);
    room.Run(0.1);
    room.In(host, [&] {
        NetworkShotVisuals::PlayedShot s = BenOn(host)->lastShot();
        ASSERT_TRUE(s.projectile);
        ExpectNear(s.projectile->transform()->position(), s.endPoint);
        // On arrival the projectile stops giving off particles, but its object stays so that those
        // already in the air can fade.
        EXPECT_FALSE(s.projectile->GetComponent<media::ParticleSystem>()->isEmitting());
        ASSERT_TRUE(s.impact);
        ExpectNear(s.impact->transform()->position(), s.endPoint);
        ExpectNear(s.impact->transform()->up(), s.impactNormal, 1e-3f);
        EXPECT_LT(s.impactNormal.z, 0);  // facing back at the hunter
    });
    struct Stage {
        double at;
        bool muzzle, projectile, impact;
    };
    // Times are counted from the shot and bracket each end of life: the muzzle goes between 1.4
    // and 1.6, the projectile between 1.6 and 3.2, the impact between 3.2 and 5.2.
    const Stage stages[] = {{1.4, true, true, true}, {1.6, false, true, true}, {3.2, false, false, true},
                            {5.2, false, false, false}};
    // The room has already run 0.1 since the shot, so the first step runs 1.3 and not 1.4.
    double now = 0.1;
    for (const Stage& s : stages) {
        room.Run(s.at - now);
        now = s.at;
        NetworkShotVisuals::PlayedShot seen = shot();
        EXPECT_EQ(static_cast<bool>(seen.muzzle), s.muzzle) << s.at;
        EXPECT_EQ(static_cast<bool>(seen.projectile), s.projectile) << s.at;
        EXPECT_EQ(static_cast<bool>(seen.impact), s.impact) << s.at;
    }
}

TEST_F(ShotVisualsRoom, AShotIntoTheSkyFliesTheWholeRangeWithNoImpact) {
    room.In(Host(), [&] {
        // Moves Cai off the spot in front of the hunter before the shot.
        HostCopy("Cai")->TeleportCurrentControllerTo(Vector3(-10, 0, 120), Quaternion::identity);
        return 0;
    });
    room.Run(0.6);
    // 50 up and 1 forward is almost straight up, with just enough forward lean to give the aim a
    // heading.
    Shoot(hunterAt + Vector3(0, 50, 1));
    room.Run(0.3);
    for (engine::World* phone : room.phones) {
        room.In(*phone, [&] {
            const NetworkShotVisuals::PlayedShot shot = BenOn(*phone)->lastShot();
            EXPECT_FALSE(shot.hasImpact) << phone->name();
            // Measured from the aim origin, which is 0.9 above Ben's feet, and not from the muzzle
            // that the effect starts at.
            EXPECT_NEAR(Vector3::Distance(hunterAt + Vector3(0, 0.9f, 0), shot.endPoint), 100, 1e-3) << phone->name();
            EXPECT_FALSE(shot.impact) << phone->name();
            EXPECT_EQ(BenOn(*phone)->impactCount(), 0) << phone->name();
        });
    }
}

TEST_F(ShotVisualsRoom, WithoutALayerFromTheWeaponTheOwnerUsesLocalWeaponAndTheOthersDefault) {
    for (engine::World* phone : room.phones) {
        room.In(*phone, [&] {
            auto* weapon = room.PlayerNamed(*phone, "Ben")->GetComponent<FusionWeaponVisibilitySetup>();
            // A name that matches no layer forces the built-in choice, which depends on whether
            // this phone owns Ben.
            weapon->localWeaponLayerName = weapon->remoteWeaponLayerName = "NoSuchLayer";
            const int expected = phone == room.phones[1] ? GameLayers::LocalWeapon : GameLayers::Default;
            EXPECT_EQ(BenOn(*phone)->ResolveRenderLayer(), expected) << phone->name();
        });
    }
}

TEST_F(ShotVisualsRoom, AClientCannotShowAShotToAnyone) {
    engine::World& ben = *room.phones[1];
    room.In(ben, [&] {
        NetworkShotVisuals* visuals = BenOn(ben);
        visuals->BroadcastShot(Ray(hunterAt, Vector3(0, 0, 1)));
        // Its own runner refuses to send the host's message from a client.
        visuals->RPC_PlayShotVisual(hunterAt, Vector3(0, 0, 1), laneNear, Vector3(0, 0, -1), true);
        return 0;
    });
    // Gives a message time to arrive, so that the zeros below mean that none was played and not
    // that it was still on its way. Ben's own phone is checked as well.
    room.Run(0.3);
    for (engine::World* phone : room.phones) {
        EXPECT_EQ(Played(*phone), 0) << phone->name();
        EXPECT_EQ(ShootSounds(*phone), 0) << phone->name();
    }
}

}  // namespace
}  // namespace hs
