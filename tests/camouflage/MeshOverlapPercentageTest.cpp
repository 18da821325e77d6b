/*
 * Measures how much of a hider's pose mesh is buried in other colliders, and checks the owner's
 * notice and the blink that follow from it. The fixture opens a two-phone room, builds a wall in
 * each phone's world, starts the match and then shows a known mesh on Ben. A test moves the walls
 * with the Cover helpers, runs the simulation long enough for a new check, and compares both
 * phones through Expect. Walls and phones share their index. The last test needs no room and looks
 * at the timing of the first check alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camouflage/MeshOverlapPercentage.h"
#include "camouflage/NetworkPosePaintSync.h"
#include "foundation/ToastManager.h"
#include "match/GameplayManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/ui/Label.h"
#include "player/CharacterBlink.h"
#include "tests/support/GameRoomOnSim.h"

namespace hs {
namespace {

using testing::GameRoomOnSim;

// A pose mesh of 40 vertices: 10 sharing one point ("the cluster") and a
// row of 30 single ones 10 cm apart, well above the feet.
std::shared_ptr<render::Mesh> TestPoseMesh(const char* name = "TestPose") {
    // With 40 vertices in all, one vertex is worth 2.5 percent and the cluster 25.
    std::vector<Vector3> vertices(10, Vector3(0, 1, 0));
    for (int i = 0; i < 30; ++i) vertices.emplace_back(0.1f * static_cast<float>(i), 2, 0);
    auto mesh = render::Mesh::Create(name);
    mesh->SetVertices(std::move(vertices));
    return mesh;
}

// Ava hosts, Ben (a client hider) is the one buried. The walls are on a
// layer of their own, built on every phone at the same place in Ben's pose
// frame: each phone measures with its own copy of the scene.
class BuriedHiderRoom : public ::testing::Test {
protected:
    // Kept apart from the layers of the room, so floor and furniture cannot add to the measured
    // share.
    static constexpr int TestLayer = 20;

    void SetUp() override {
        ASSERT_TRUE(room.OpenRoom({"Ava", "Ben"}));
        room.Run(1);  // everyone settled on the floor
        for (engine::World* phone : room.phones) {
            room.In(*phone, [&] {
                MeshOverlapPercentage* buried = Buried(*phone);
                ASSERT_NE(buried, nullptr);
                // The field is a bit mask, not a layer number, hence the shift.
                buried->overlapLayer = 1 << TestLayer;
                engine::GameObject* wall = phone->CreateGameObject("TestWall");
                wall->SetLayer(TestLayer);
                wall->AddComponent<physics::BoxCollider>();
                // Pushed in the order of room.phones; Cover relies on walls[i] living in the world
                // of room.phones[i].
                walls.push_back(wall);
            });
        }
        // The walls start at the world origin, so they are moved off the mesh before the match
        // starts and checks can count them.
        CoverNothing();
        SetMatch(true);
        // Shown as a pose shows it, after the match start (whose map move
        // gives every hider back its animated body).
        for (engine::World* phone : room.phones) {
            room.In(*phone, [&] {
                MeshOverlapPercentage* buried = Buried(*phone);
                // Each phone gets a mesh object of its own, with the same vertices, so neither
                // measures through the other's data.
                buried->meshFilter->SetSharedMesh(TestPoseMesh());
                buried->gameObject()->SetActive(true);
            });
        }
        room.Run(0.1);
    }

    // Looks Ben up in the given phone's world, so the result differs per phone and belongs inside
    // room.In for that phone. Null when that phone has no Ben or he has no such component.
    MeshOverlapPercentage* Buried(engine::World& phone) {
        PlayerSpawner* ben = room.PlayerNamed(phone, "Ben");
        return ben ? ben->GetComponentInChildren<MeshOverlapPercentage>(true) : nullptr;
    }
    // Needs Ben to be present on that phone; SetUp has asserted that before a test gets here.
    engine::Transform* Pose(engine::World& phone) { return Buried(phone)->transform(); }

    // Places each phone's wall around local points of Ben's pose mesh.
    void Cover(Vector3 localCenter, Vector3 size) {
        for (std::size_t i = 0; i < room.phones.size(); ++i) {
            room.In(*room.phones[i], [&] {
                engine::Transform* pose = Pose(*room.phones[i]);
                // The wall takes the pose's rotation as well as its place, so a box sized along
                // the mesh's axes still fits when Ben is turned.
                walls[i]->transform()->SetPositionAndRotation(pose->TransformPoint(localCenter), pose->rotation());
                walls[i]->GetComponent<physics::BoxCollider>()->SetSize(size);
            });
        }
    }
    // The first k of the row: k / 40 of the mesh.
    void CoverRow(int k) {
        // k points have k - 1 gaps. For k = 8 the span is 0.7 and the box is 0.75 wide about 0.35,
        // from -0.025 to 0.725: the eighth point at 0.7 is inside, the ninth at 0.8 is not. That
        // makes 8 / 40, or 20 percent. k must be at least 1.
        const float span = 0.1f * static_cast<float>(k - 1);
        Cover(Vector3(span / 2, 2, 0), Vector3(span + 0.05f, 0.4f, 0.4f));
    }
    // The box ends at height 1.1, well below the row at 2, so exactly the ten shared vertices are
    // covered.
    void CoverCluster() { Cover(Vector3(0, 1, 0), Vector3(0.2f, 0.2f, 0.2f)); }
    // Height 10 is far from both the cluster at 1 and the row at 2.
    void CoverNothing() { Cover(Vector3(0, 10, 0), Vector3(0.1f, 0.1f, 0.1f)); }

    // Only the host is told; the other phone has to learn of the change over the network.
    void SetMatch(bool running) {
        room.In(room.Host(), [&] {
            auto* gameplay = room.Host().FindObjectOfType<GameplayManager>();
            return running ? gameplay->TrySetGameInProgress() : gameplay->TrySetGameEnded();
        });
        // Leaves time for that and for a check after it, as checks are 0.2 seconds apart.
        room.Run(0.3);
    }

    // The share this phone worked out from its own scene; nothing here compares it with the other
    // phone's.
    float Percent(engine::World& phone) { return room.In(phone, [&] { return Buried(phone)->OverlapPercent(); }); }
    bool Notice(engine::World& phone) {
        return room.In(phone, [&] {
            ToastManager* toasts = ToastManager::Instance();
            // A missing toast manager or label counts as no notice, so a phone that never built
            // one reads false.
            return toasts && toasts->_buriedMessage && toasts->_buriedMessage->gameObject()->activeSelf();
        });
    }
    // The character asked about is Ben's in both cases; the argument chooses whose screen he is
    // seen on.
    bool Blinking(engine::World& phone) {
        return room.In(phone, [&] { return room.PlayerNamed(phone, "Ben")->GetComponent<CharacterBlink>()->IsBlinking(); });
    }
    engine::World& Ava() { return *room.phones[0]; }
    engine::World& Ben() { return *room.phones[1]; }

    // Each phone's state after `seconds` more.
    struct Seen {
        float percent;
        // The tests fill these by position: {25, true, false, false, false} is 25 percent with the
        // notice on Ben's phone and no blink anywhere.
        bool benNotice, avaNotice, benBlinks, avaBlinks;
    };
    void Expect(const char* what, const Seen& s) {
        SCOPED_TRACE(what);
        // Both phones must arrive at the same share, while the notice and the blink are expected
        // phone by phone.
        for (engine::World* phone : room.phones) EXPECT_NEAR(Percent(*phone), s.percent, 1e-4) << phone->name();
        EXPECT_EQ(Notice(Ben()), s.benNotice);
        EXPECT_EQ(Notice(Ava()), s.avaNotice);
        EXPECT_EQ(Blinking(Ben()), s.benBlinks);
        EXPECT_EQ(Blinking(Ava()), s.avaBlinks);
    }

    GameRoomOnSim room;
    std::vector<engine::GameObject*> walls;
};

TEST_F(BuriedHiderRoom, DuplicatePositionsAreTestedOnceAndWeighted) {
    std::vector<MeshOverlapPercentage::WeightedVertex> unique =
        room.In(Ben(), [&] { return Buried(Ben())->UniqueVertices(); });
    // Ten equal positions fold into one entry and the 30 single ones stay: 31 points to test
    // instead of 40.
    ASSERT_EQ(unique.size(), 31u);
    // The shared point comes first, as in the mesh, and carries the weight of the vertices it
    // replaces.
    EXPECT_EQ(unique[0].Count, 10);
    EXPECT_EQ(unique[1].Count, 1);
    CoverCluster();
    room.Run(0.3);
    // One hit out of 31 points would be about 3 percent; its weight of 10 out of 40 makes it 25.
    Expect("10 of 40 vertices at one buried point", {25, true, false, false, false});
}

TEST_F(BuriedHiderRoom, TheNoticeComesAtTwentyTheBlinkFiveSecondsLaterAndFifteenEndsBoth) {
    struct Step {
        const char* what;
        int row;  // vertices of the row covered
        // Time adds up over the steps, because each one carries on from the state the last one
        // left. The fourth ends 0.3 + 2 + 3 = 5.3 seconds after the row of 8 was covered, just
        // past the five second delay.
        double wait;
        Seen seen;
    };
    const Step steps[] = {
        {"15 % is not buried", 6, 0.3, {15, false, false, false, false}},
        {"exactly 20 % tells the owner only", 8, 0.3, {20, true, false, false, false}},
        {"17.5 % after it began keeps it going", 7, 2, {17.5f, true, false, false, false}},
        {"five seconds after 20 % every phone blinks", 7, 3, {17.5f, true, false, true, true}},
        {"exactly 15 % ends the notice and the blink", 6, 0.3, {15, false, false, false, false}},
    };
    // The order matters: 17.5 percent keeps a notice that is already showing, but by itself it is
    // below the 20 needed to start one.
    for (const Step& s : steps) {
        CoverRow(s.row);
        room.Run(s.wait);
        Expect(s.what, s.seen);
    }
}

TEST_F(BuriedHiderRoom, DroppingWithinTheDelayHidesTheNoticeAndNoBlinkStarts) {
    CoverRow(8);
    room.Run(0.3);
    Expect("buried", {20, true, false, false, false});
    // About 2.3 seconds have passed since the burial, less than half the delay.
    room.Run(2);
    CoverRow(6);
    room.Run(0.3);
    Expect("out again within the delay", {15, false, false, false, false});
    // Runs beyond the moment the blink would have started had the first burial still been timed.
    room.Run(5);
    Expect("and nothing blinks later", {15, false, false, false, false});
}

TEST_F(BuriedHiderRoom, ANewPoseMeshResetsTheShareAndStopsTheBlinkInThatFrame) {
    CoverCluster();
    // Five seconds of delay plus half a second for the check that starts it and for the frames in
    // between.
    room.Run(5.5);
    Expect("blinking", {25, true, false, true, true});
    for (engine::World* phone : room.phones) {
        room.In(*phone, [&] {
            MeshOverlapPercentage* buried = Buried(*phone);
            // Same vertices under another mesh object and with the wall still in place, so a fresh
            // measurement would give 25 again. The 0 below can come only from the reset.
            buried->meshFilter->SetSharedMesh(TestPoseMesh("OtherPose"));
            // Ticked by hand, so the result is read in this very frame instead of after a run in
            // which a new check could fall.
            buried->Tick(phone->time().time, true);
            EXPECT_EQ(buried->OverlapPercent(), 0) << phone->name();
            EXPECT_FALSE(buried->BlinkActive()) << phone->name();
        });
    }
    // Read without running the simulation in between: the notice and the blink have to be gone
    // already.
    EXPECT_FALSE(Notice(Ben()));
    EXPECT_FALSE(Blinking(Ben()));
    EXPECT_FALSE(Blinking(Ava()));
}

TEST_F(BuriedHiderRoom, TheMatchEndingStopsTheBlinkAndHidesTheNotice) {
    CoverCluster();
    room.Run(5.5);
    Expect("blinking", {25, true, false, true, true});
    SetMatch(false);
    // The wall still covers the cluster, so the 0 comes from the match being over and not from the
    // geometry.
    Expect("after the match", {0, false, false, false, false});
    // One second spans five check intervals, enough for a check that had kept going to show.
    room.Run(1);
    Expect("and no check in the result phase", {0, false, false, false, false});
}

TEST_F(BuriedHiderRoom, OnlyOtherCharactersAndSceneryCountNeverTheHidersOwnColliders) {
    // Colliders round the cluster under Ben's own object, one of them
    // inactive, and more of them than the query buffer holds at first.
    for (std::size_t i = 0; i < room.phones.size(); ++i) {
        room.In(*room.phones[i], [&] {
            engine::World& phone = *room.phones[i];
            engine::Transform* pose = Pose(phone);
            for (int n = 0; n < 20; ++n) {
                engine::GameObject* own = phone.CreateGameObject("OwnPart", pose);
                own->SetLayer(TestLayer);
                own->transform()->SetLocalPosition(Vector3(0, 1, 0));
                // A box 0.3 wide about the cluster contains its point, so any one of these would
                // give 25 percent if it counted.
                own->AddComponent<physics::BoxCollider>()->SetSize(Vector3(0.3f, 0.3f, 0.3f));
            }
            // The boxes were added after the component was set up, so its list of own colliders
            // has to be gathered again; otherwise they would pass for scenery.
            Buried(phone)->CollectSelfColliders();
            return 0;
        });
    }
    room.Run(0.3);
    Expect("its own parts", {0, false, false, false, false});

    // Another player's collider there counts, among all of Ben's own.
    for (std::size_t i = 0; i < room.phones.size(); ++i) {
        room.In(*room.phones[i], [&] {
            engine::World& phone = *room.phones[i];
            // Same layer and same place as Ben's own boxes; the parent is what makes it another
            // player's.
            engine::GameObject* other = phone.CreateGameObject("AvasHand", room.PlayerNamed(phone, "Ava")->transform());
            other->SetLayer(TestLayer);
            other->transform()->SetPosition(Pose(phone)->TransformPoint(Vector3(0, 1, 0)));
            other->AddComponent<physics::BoxCollider>()->SetSize(Vector3(0.1f, 0.1f, 0.1f));
            return 0;
        });
    }
    room.Run(0.3);
    // One foreign collider among 21 at the same point is enough, so the search may not stop at the
    // first own one it meets.
    Expect("another player's hand", {25, true, false, false, false});
}

TEST_F(BuriedHiderRoom, AnInactiveOwnColliderStillNeverCounts) {
    for (engine::World* phone : room.phones) {
        room.In(*phone, [&] {
            engine::GameObject* own = phone->CreateGameObject("SpareCollider", Pose(*phone));
            own->SetLayer(TestLayer);
            own->AddComponent<physics::BoxCollider>()->SetSize(Vector3(0.3f, 0.3f, 0.3f));
            own->transform()->SetLocalPosition(Vector3(0, 1, 0));
            // Switched off before the list is gathered, so the gathering has to take in inactive
            // objects to know this one.
            own->SetActive(false);
            Buried(*phone)->CollectSelfColliders();
            own->SetActive(true);  // woken later: still the character's own
            return 0;
        });
    }
    room.Run(0.3);
    Expect("its own collider", {0, false, false, false, false});
}

TEST(BuriedHiderStagger, TheFirstCheckIsLateByAFractionOfAnIntervalFromTheInstanceId) {
    engine::testing::Sim sim;
    engine::World& world = sim.AddWorld("alone");
    // Makes this world the current one for code that asks for it without being handed a world.
    engine::WorldScope scope(world);
    for (int n = 0; n < 20; ++n) {
        auto* buried = world.CreateGameObject("Pose")->AddComponent<MeshOverlapPercentage>();
        // The cast to unsigned comes before the remainder, so a negative id cannot give a negative
        // delay. r runs from 0 to 16, which keeps the fraction below 1.
        const std::uint32_t r = static_cast<std::uint32_t>(buried->GetInstanceID()) % 17u;
        EXPECT_FLOAT_EQ(buried->StaggerFraction(), static_cast<float>(r) / 17.0f);
        // For r = 5 the first check comes 0.2 * 5 / 17, about 0.059 seconds, from now. Components
        // made in the same frame thus spread their checks over the interval.
        EXPECT_NEAR(buried->NextCheckTime(), world.time().time + 0.2 * r / 17.0, 1e-6);
        EXPECT_EQ(buried->OverlapPercent(), 0);  // no mesh: nothing measured
        EXPECT_EQ(buried->CalculateOverlapPercent(), 0);
    }
}

}  // namespace
}  // namespace hs
