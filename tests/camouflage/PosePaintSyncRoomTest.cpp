/*
 * Plays a simulated three-phone room and compares paint images byte by byte between the peers. A
 * dab shows on its painter's phone, goes to the host to be numbered, and reaches the other phones,
 * which should all end with the host's image on both the pose and the body texture. Strokes and
 * clears travel as RPCs, so the room has to run for a while between an action and the checks on
 * other phones. Refused strokes, clears that start a new generation and a player who joins late
 * are covered too.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "camouflage/HiderPaintTargets.h"
#include "camouflage/NetworkPosePaintSync.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "tests/support/GameRoomOnSim.h"

namespace hs {
namespace {

using testing::GameRoomOnSim;

// A room of three phones; Bea (a client) and the host paint their own
// pose meshes as paint mode would, in world space.
class PosePaintSyncRoom : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(room.OpenRoom({"Ann", "Bea", "Cid"})); }

    // Phones stand in the order they joined: 0 is Ann, the host, 1 is Bea, 2 is Cid, and a late
    // joiner becomes 3.
    engine::World& Phone(int i) { return *room.phones[static_cast<std::size_t>(i)]; }

    NetworkPosePaintSync* Sync(engine::World& phone, const std::string& name) {
        return room.PlayerPart<NetworkPosePaintSync>(phone, name);
    }

    // Returns what PaintDab reports. Tests assert on it, so a dab that was not made fails at once
    // instead of looking like a sync problem later.
    bool Paint(engine::World& phone, const std::string& name, float height, Color color) {
        NetworkPosePaintSync* sync = Sync(phone, name);
        return room.In(phone, [&] { return HiderPaintTargets::PaintDab(*sync, height, color); });
    }

    // Gives an empty vector when there is no texture or no current image, which is not the same as
    // a blank image: Blank has the bytes of the unpainted one.
    std::vector<std::uint8_t> PoseBytes(engine::World& phone, const std::string& name) {
        NetworkPosePaintSync* sync = Sync(phone, name);
        return room.In(phone, [&] {
            paint::PaintableTexture* t = sync->PoseTexture();
            return t && t->Current() ? t->Current()->image().Bytes() : std::vector<std::uint8_t>{};
        });
    }

    std::vector<std::uint8_t> BodyBytes(engine::World& phone, const std::string& name) {
        NetworkPosePaintSync* sync = Sync(phone, name);
        return room.In(phone, [&] {
            paint::PaintableTexture* t = sync->AnimatedTexture();
            return t && t->Current() ? t->Current()->image().Bytes() : std::vector<std::uint8_t>{};
        });
    }

    // Reads the starting image from the given phone's own copy. The texture is used without a null
    // check, so the player's pose texture must exist by then.
    std::vector<std::uint8_t> Blank(engine::World& phone, const std::string& name) {
        NetworkPosePaintSync* sync = Sync(phone, name);
        return room.In(phone, [&] { return sync->PoseTexture()->initialImage().Bytes(); });
    }

    // Every phone's copy of `name` holds the host's pose image.
    void ExpectSameEverywhere(const std::string& name) {
        const auto host = PoseBytes(room.Host(), name);
        // Without this, a host with no image would match phones that have none either, and the
        // comparison would prove nothing.
        ASSERT_FALSE(host.empty());
        for (engine::World* phone : room.phones) {
            EXPECT_TRUE(PoseBytes(*phone, name) == host) << "pose on " << phone->name();
            EXPECT_TRUE(BodyBytes(*phone, name) == host) << "body on " << phone->name();
        }
    }

    GameRoomOnSim room;
};

TEST_F(PosePaintSyncRoom, EveryPeerEndsWithTheHostsBytes) {
    ASSERT_TRUE(Paint(Phone(1), "Bea", 0.3f, Color::red));
    ASSERT_TRUE(Paint(Phone(1), "Bea", 0.5f, Color::blue));
    ASSERT_TRUE(Paint(Phone(0), "Ann", 0.4f, Color::green));
    room.Run(0.5);
    EXPECT_NE(PoseBytes(room.Host(), "Bea"), Blank(room.Host(), "Bea"));
    EXPECT_EQ(PoseBytes(room.Host(), "Bea"), PoseBytes(Phone(1), "Bea"));  // the painter's own image
    ExpectSameEverywhere("Bea");
    ExpectSameEverywhere("Ann");
    // Numbered once each by the host; the painters skipped their own echoes.
    EXPECT_EQ(Sync(room.Host(), "Bea")->paintStrokeSequence(), 2);
    // Cid painted nothing, so it applies both of Bea's strokes and reaches 2. Bea's phone drew
    // them when she painted, so its counter stays 0 although its image matches.
    EXPECT_EQ(Sync(Phone(2), "Bea")->lastAppliedPaintStrokeSequence(), 2);
    EXPECT_EQ(Sync(Phone(1), "Bea")->lastAppliedPaintStrokeSequence(), 0);
    EXPECT_EQ(Sync(room.Host(), "Ann")->paintStrokeSequence(), 1);
    EXPECT_EQ(Sync(room.Host(), "Ann")->lastAppliedPaintStrokeSequence(), 0);
    // One dab leaves one command: the host does not paint its own stroke a second time when it
    // numbers it.
    EXPECT_EQ(room.In(room.Host(), [&] { return Sync(room.Host(), "Ann")->PoseTexture()->commands().size(); }), 1u);
}

TEST_F(PosePaintSyncRoom, StrokesNotFromTheOwnerOrMalformedChangeNothing) {
    NetworkPosePaintSync* hostBea = Sync(room.Host(), "Bea");
    const auto blank = Blank(room.Host(), "Bea");
    // A well-formed stroke that each case copies. The same stroke is accepted at the end of the
    // test, so a refusal can only come from what the case changed.
    NetworkPosePaintStroke stroke;
    stroke.Matrix[0] = {0.2f, 0, 0, 0};
    stroke.Matrix[1] = {0, 0.2f, 0, 0};
    stroke.Matrix[2] = {0, 0, 0.5f, 0};
    stroke.Matrix[3] = {0, 0.4f, 0.25f, 1};
    stroke.Position = {0, 0.4f, 0.25f};
    stroke.Color = Color::red;

    struct Case {
        const char* what;
        net::PlayerRef sender;
        // Spoils one field of a fresh copy. The two sender cases leave the stroke alone, so there
        // only the source differs.
        void (*spoil)(NetworkPosePaintStroke&);
    };
    const net::PlayerRef bea = room.In(room.Host(), [&] { return hostBea->InputAuthority(); });
    const net::PlayerRef cid = room.In(room.Host(), [&] { return Sync(room.Host(), "Cid")->InputAuthority(); });
    const Case cases[] = {
        {"from another player", cid, [](NetworkPosePaintStroke&) {}},
        {"from the host", net::PlayerRef{1}, [](NetworkPosePaintStroke&) {}},
        {"a NaN opacity", bea,
         [](NetworkPosePaintStroke& s) { s.Opacity = std::numeric_limits<float>::quiet_NaN(); }},
        {"an unknown blend", bea, [](NetworkPosePaintStroke& s) { s.BlendIndex = 99; }},
        {"an unknown shape", bea, [](NetworkPosePaintStroke& s) { s.Extrusions = 5; }},
    };
    int refused = 0;
    for (const Case& c : cases) {
        NetworkPosePaintStroke spoiled = stroke;
        c.spoil(spoiled);
        // The stroke is sent with zeros in front of it, as the accepted one below is too; that one
        // still ends up as number 1, because the numbering is the host's.
        const PosePaintStrokeBytes bytes = EncodePosePaintStroke({0, 0, spoiled});
        net::RpcInfo forged;
        forged.Source = c.sender;
        net::WireWriter w;
        net::RpcArgs::Write(w, bytes);
        const net::Bytes args = w.Take();
        room.In(room.Host(), [&] {
            net::WireReader r(args);
            // Dispatch is expected to return true for a refused stroke as well, so the refusal
            // itself has to be read from refusedStrokeCount.
            EXPECT_TRUE(hostBea->RPC_RecordPosePaintStroke.Dispatch(forged, r)) << c.what;
        });
        room.Run(0.2);
        // The expected count grows by one per case, so a case that is refused twice, or not at
        // all, fails under its own name.
        EXPECT_EQ(hostBea->refusedStrokeCount(), ++refused) << c.what;
        EXPECT_EQ(hostBea->paintStrokeSequence(), 0) << c.what;
        // The host numbering nothing is not enough: a refused stroke must not have reached the
        // other phones' images either.
        for (engine::World* phone : room.phones) EXPECT_EQ(PoseBytes(*phone, "Bea"), blank) << c.what;
    }

    // The owner's well-formed stroke of the same shape is numbered.
    NetworkPosePaintStroke good = stroke;
    net::RpcInfo real;
    real.Source = bea;
    net::WireWriter w;
    net::RpcArgs::Write(w, EncodePosePaintStroke({0, 0, good}));
    const net::Bytes args = w.Take();
    room.In(room.Host(), [&] {
        net::WireReader r(args);
        hostBea->RPC_RecordPosePaintStroke.Dispatch(real, r);
    });
    room.Run(0.2);
    EXPECT_EQ(hostBea->paintStrokeSequence(), 1);
    // Looks at Cid's phone, which neither sent nor recorded the stroke, to show that an accepted
    // one is passed on.
    EXPECT_NE(PoseBytes(Phone(2), "Bea"), blank);
}

TEST_F(PosePaintSyncRoom, ALobbyClearStartsANewGenerationEverywhere) {
    ASSERT_TRUE(Paint(Phone(1), "Bea", 0.3f, Color::red));
    room.Run(0.5);
    const auto blank = Blank(room.Host(), "Bea");
    ASSERT_NE(PoseBytes(Phone(2), "Bea"), blank);

    // A stroke of the old generation still in flight when the clear lands.
    ASSERT_TRUE(Paint(Phone(1), "Bea", 0.6f, Color::blue));
    room.In(room.Host(), [&] { Sync(room.Host(), "Bea")->ClearPaintForLobby(); });
    room.Run(0.5);
    // Bea's phone had already drawn the blue dab itself, so the clear must wipe it there, and the
    // late stroke must not bring it back on the other phones.
    for (engine::World* phone : room.phones) {
        NetworkPosePaintSync* sync = Sync(*phone, "Bea");
        EXPECT_EQ(sync->paintGeneration(), 1) << phone->name();
        EXPECT_EQ(sync->lastAppliedPaintStrokeSequence(), 0) << phone->name();
        EXPECT_TRUE(sync->pendingReceivedStrokes().empty()) << phone->name();
        EXPECT_TRUE(PoseBytes(*phone, "Bea") == blank) << phone->name();
        EXPECT_TRUE(BodyBytes(*phone, "Bea") == blank) << phone->name();
    }
    EXPECT_EQ(Sync(room.Host(), "Bea")->paintStrokeSequence(), 0);

    // An older generation's clear changes nothing; the new generation paints.
    room.In(Phone(2), [&] {
        // Hands Cid's copy a clear for generation 0 that names the host as its source. The copy is
        // already at generation 1, so the old number alone has to stop it.
        net::RpcInfo info;
        info.Source = net::PlayerRef{1};
        net::WireWriter w;
        net::RpcArgs::Write(w, std::int32_t{0});
        const net::Bytes args = w.Take();
        net::WireReader r(args);
        Sync(Phone(2), "Bea")->RPC_ClearPaintForLobby.Dispatch(info, r);
    });
    EXPECT_EQ(Sync(Phone(2), "Bea")->paintGeneration(), 1);
    room.In(Phone(1), [&] { Sync(Phone(1), "Bea")->ClearPaintForLobby(); });  // a client's clear does nothing
    ASSERT_TRUE(Paint(Phone(1), "Bea", 0.3f, Color::green));
    room.Run(0.5);
    // Numbering began again with the clear, so the green dab is stroke 1 although Bea had painted
    // before it.
    EXPECT_EQ(Sync(room.Host(), "Bea")->paintStrokeSequence(), 1);
    ExpectSameEverywhere("Bea");

    // The player's own lobby reset clears its paint too.
    room.In(room.Host(), [&] {
        PlayerSpawner* bea = room.PlayerNamed(room.Host(), "Bea");
        bea->ForceResetForLobby(bea->transform()->position(), bea->transform()->rotation());
    });
    room.Run(0.5);
    for (engine::World* phone : room.phones) {
        // Generation 2 counts two clears, the host's own and this reset. The outdated clear and
        // the client's clear added nothing.
        EXPECT_EQ(Sync(*phone, "Bea")->paintGeneration(), 2) << phone->name();
        EXPECT_TRUE(PoseBytes(*phone, "Bea") == blank) << phone->name();
    }
}

TEST_F(PosePaintSyncRoom, ALateJoinerPaintsWhatWasPaintedBeforeIt) {
    ASSERT_TRUE(Paint(Phone(1), "Bea", 0.2f, Color::red));
    room.Run(0.3);
    // Puts the red dab in a finished generation. The late joiner must end with the three blue dabs
    // alone, which is why 3 and not 4 is expected as its last applied sequence.
    room.In(room.Host(), [&] { Sync(room.Host(), "Bea")->ClearPaintForLobby(); });
    room.Run(0.3);
    for (float h : {0.3f, 0.45f, 0.6f}) ASSERT_TRUE(Paint(Phone(1), "Bea", h, Color::blue));
    ASSERT_TRUE(Paint(Phone(0), "Ann", 0.5f, Color::green));
    room.Run(0.3);

    ASSERT_TRUE(room.JoinLate("Dot"));
    room.Run(0.5);
    engine::World& late = Phone(3);
    EXPECT_EQ(Sync(late, "Bea")->paintGeneration(), 1);
    EXPECT_EQ(Sync(late, "Bea")->lastAppliedPaintStrokeSequence(), 3);
    // Matching the host is not enough by itself; this shows that the late copy really holds paint.
    EXPECT_NE(PoseBytes(late, "Bea"), Blank(late, "Bea"));
    ExpectSameEverywhere("Bea");
    ExpectSameEverywhere("Ann");

    // And it takes the strokes painted after it came.
    ASSERT_TRUE(Paint(Phone(1), "Bea", 0.75f, Color::red));
    room.Run(0.3);
    // The live stroke carries on from the three that were caught up, so 4 follows 3 with no gap
    // and no restart.
    EXPECT_EQ(Sync(late, "Bea")->lastAppliedPaintStrokeSequence(), 4);
    ExpectSameEverywhere("Bea");
}

}  // namespace
}  // namespace hs
