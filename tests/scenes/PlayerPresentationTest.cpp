/*
 * Simulates a host and up to two client phones and checks that what they show and play for a
 * character follows its networked state: animator blends, aim target, layers, listeners, sounds,
 * footsteps and blinking. The tests open a room, drive a player with Place, Look and Send or by
 * calls on its spawner, let simulated time pass, then read components on the phones. Code that
 * depends on the current world runs inside In, which enters the given phone's world. The pauses
 * between acting and checking are part of the tests: input and state must first travel between
 * phones, and blends need time to settle.
 */
#include "tests/scenes/MovementRoom.h"

#include <cmath>

#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/media/RigConstraint.h"
#include "player/CharacterAnimation.h"
#include "player/CharacterBlink.h"
#include "player/CharacterSound.h"
#include "player/FusionLocalPlayerSetup.h"
#include "player/GameplayButtonsUI.h"
#include "player/Network3DAudioPlayer.h"
#include "player/NetworkAimTarget.h"
#include "player/PosesHandler.h"
#include "scenes/GameLayers.h"

namespace hs::movement_test {
namespace {

using B = PlayerInputButton;
using media::Animator;

// The helpers start from a phone and a player, because the same player has a separate copy of its
// objects on each phone. Comparing what several phones show means asking for the part again on
// each of them.
class PlayerPresentationTest : public MovementRoom {
protected:
    // Finds a part below the character set that the spawner returns at this moment, so a pointer
    // kept across a role change may belong to the set no longer shown. The result is null when the
    // player has no spawner on this phone, no set, or nothing at that path.
    engine::GameObject* SetPart(Phone& phone, net::PlayerRef player, const char* path) {
        PlayerSpawner* s = SpawnerOf(phone, player);
        engine::GameObject* set = s ? s->GetEnsembleObject() : nullptr;
        engine::Transform* part = set ? set->transform()->Find(path) : nullptr;
        return part ? part->gameObject() : nullptr;
    }
    Animator* AnimatorOf(Phone& phone, net::PlayerRef player) {
        engine::GameObject* body = SetPart(phone, player, "Body");
        return body ? body->GetComponent<Animator>() : nullptr;
    }
    // Parameters are addressed by the hash of their name. Neither this nor Bool checks for a
    // missing animator, so the player must already be spawned on the phone.
    float Float(Phone& phone, net::PlayerRef player, const char* name) {
        return In(phone, [&] { return AnimatorOf(phone, player)->GetFloat(Animator::StringToHash(name)); });
    }
    bool Bool(Phone& phone, net::PlayerRef player, const char* name) {
        return In(phone, [&] { return AnimatorOf(phone, player)->GetBool(Animator::StringToHash(name)); });
    }
    // The cases below expect 1 while the character stands and 0 while it crouches.
    float BodyAimWeight(Phone& phone, net::PlayerRef player) {
        return SetPart(phone, player, "Rig/BodyAim")->GetComponent<media::MultiAimConstraint>()->weight();
    }
    // The player component sits beside the spawner and not inside a character set, so it is found
    // whichever set is shown.
    Network3DAudioPlayer* AudioOf(Phone& phone, net::PlayerRef player) {
        PlayerSpawner* s = SpawnerOf(phone, player);
        return s ? s->GetComponent<Network3DAudioPlayer>() : nullptr;
    }
    // The sound objects of `id` alive on `phone`.
    std::vector<media::AudioSource*> SoundObjects(Phone& phone, const std::string& id) {
        std::vector<media::AudioSource*> out;
        // The match is by object name alone and does not tell whose sound it is: two players
        // whistling at once would be counted together.
        for (media::AudioSource* s : phone.world->FindObjectsOfType<media::AudioSource>(true))
            if (s->gameObject()->name() == "3D Audio - " + id) out.push_back(s);
        return out;
    }
    // Goes by the component's own enabled flag and does not ask whether its object is active.
    std::vector<media::AudioListener*> EnabledListeners(Phone& phone) {
        std::vector<media::AudioListener*> out;
        for (media::AudioListener* l : phone.world->FindObjectsOfType<media::AudioListener>(true))
            if (l->enabled()) out.push_back(l);
        return out;
    }
    // The aim target `distance` along `pitch` from 0.9 m above the character's feet, facing along it.
    void ExpectAimTargetAlong(Phone& phone, net::PlayerRef aimer, float pitch, float distance = 10) {
        In(phone, [&] {
            const engine::Transform* body = ControllerOf(phone, aimer)->MovementTransform();
            const Vector3 target = SetPart(phone, aimer, "AimTarget")->transform()->position();
            const Vector3 from = body->position() + Vector3{0, 0.9f, 0};
            const Vector3 offset = target - from;
            const float rad = pitch * 3.14159265f / 180;
            // Length, height and forward part together fix the point. At pitch 30 and distance 10
            // the offset has y = -5 and 8.66 along the body's forward; 25 + 75 already makes up
            // the squared length of 100, so next to nothing is left for a sideways error.
            EXPECT_NEAR(offset.magnitude(), distance, 1e-3f);
            EXPECT_NEAR(offset.y, -distance * std::sin(rad), 1e-3f);  // positive pitch looks down
            EXPECT_NEAR(Vector3::Dot(offset, body->forward()), distance * std::cos(rad), 1e-3f);
            const Vector3 facing = SetPart(phone, aimer, "AimTarget")->transform()->forward();
            // Dividing by the distance makes the offset a unit vector, so a dot product of 1 means
            // that both point the same way.
            EXPECT_NEAR(Vector3::Dot(facing, offset / distance), 1, 1e-4f);
        });
    }
    // Instance is resolved inside In, so the answer is the player of this phone and not of
    // whichever world was current before.
    net::PlayerRef LocalPlayerOf(Phone& phone) {
        return In(phone, [&] { return FusionRoomFlow::Instance()->Runner()->LocalPlayer(); });
    }
    // Keeps the order of `phones`, so result vectors built from it can be compared phone by phone.
    std::vector<Phone*> All() {
        std::vector<Phone*> out;
        for (auto& p : phones) out.push_back(p.get());
        return out;
    }
};

// Every peer animates every character from its networked movement: the
// walker's own phone, the host that simulates it and a third phone.
TEST_F(PlayerPresentationTest, AnimatorParametersAndBodyAimFollowTheMovementOnEveryPeer) {
    OpenRoom(2);
    const net::PlayerRef walker = PlayerOf(1);
    struct Case {
        const char* name;
        PlayerNetworkInput record;
        float walkBlend, crouchBlend;
        bool crouching;
        float bodyAim;
    };
    // WalkBlend is the stick's deflection, doubled by sprinting: a full stick gives 1, with Sprint
    // 2, and half a stick 0.5. CrouchBlend does not take the doubling and stays 1 in the sprint.
    // The order counts: "stand again" must follow "crouch walk", since it proves that the
    // crouching flag and the aim weight come back.
    const Case cases[] = {
        {"still", Record({}, 0), 0, 0, false, 1},
        {"walk", Record({0, 1}, 0), 1, 1, false, 1},
        {"sprint", Record({0, 1}, 0, {B::Sprint}), 2, 1, false, 1},
        {"crouch walk", Record({0, 0.5f}, 0, {B::Crouch}), 0.5f, 0.5f, true, 0},
        {"stand again", Record({0, 0.5f}, 0), 0.5f, 0.5f, false, 1},
    };
    for (const Case& c : cases) {
        // Starts each case at the same spot, so the distances walked do not add up over the cases.
        Place(walker, {0, 0, 0});
        Send(ClientPhone(1), c.record);
        Seconds(0.6);
        for (Phone* phone : All()) {
            SCOPED_TRACE(std::string(c.name) + " seen on " + phone->world->name());
            EXPECT_NEAR(Float(*phone, walker, "WalkBlend"), c.walkBlend, 0.02f);
            EXPECT_NEAR(Float(*phone, walker, "CrouchBlend"), c.crouchBlend, 0.02f);
            EXPECT_EQ(Bool(*phone, walker, "Crouching"), c.crouching);
            EXPECT_FALSE(Bool(*phone, walker, "Airborne"));
            EXPECT_NEAR(BodyAimWeight(*phone, walker), c.bodyAim, 0.01f);
        }
    }
    // A jump shows as airborne once it has fallen long enough.
    Place(walker, {0, 0, 0});
    // Watched on the third phone, which neither owns nor simulates the walker, so the flag can
    // show there only if the movement reached it. It is polled after each frame, for up to 60
    // frames, because a jump is airborne only for a while and one late look could miss it.
    Send(ClientPhone(1), Record({}, 0, {B::Jump}));
    bool seenAirborne = false;
    for (int i = 0; i < 60 && !seenAirborne; ++i) {
        sim.StepFrames(1, kFrame);
        seenAirborne = Bool(ClientPhone(2), walker, "Airborne");
    }
    EXPECT_TRUE(seenAirborne);
}

TEST_F(PlayerPresentationTest, StartingToSprintResetsThePoseOnceAndBlendsTheWalkToTwoInATenthOfASecond) {
    OpenRoom(1);
    const net::PlayerRef runner = PlayerOf(1);
    Place(runner, {0, 0, 0});
    Send(ClientPhone(1), Record({0, 1}, 0));
    Seconds(0.3);
    int resets = 0;
    In(HostPhone(), [&] {
        // Added once the walk has run for 0.3 s, so the count starts at zero with the change to
        // sprinting and leaves out resets from before.
        SetPart(HostPhone(), runner, "Body")->GetComponent<CharacterAnimation>()->onShouldResetPose.AddListener([&] {
            ++resets;
        });
    });
    Send(ClientPhone(1), Record({0, 1}, 0, {B::Sprint}));
    float seen = 1;
    // Walking holds the blend at 1, so the first value from 1.05 up marks the frame in which the
    // sprint began to show on the host. The clock check inside the loop turns a sprint that never
    // arrives into a failure and not an endless loop.
    while (seen < 1.05f) {  // the sprint reaches the host
        sim.StepFrames(1, kFrame);
        seen = Float(HostPhone(), runner, "WalkBlend");
        ASSERT_LT(sim.clock().NowSeconds(), 100.0);
    }
    // Still below 2 at the first sight of the sprint: the value blends and does not jump.
    EXPECT_LT(seen, 2);
    Seconds(0.1);
    // The exact comparison needs a blend that really reaches its target within a tenth of a
    // second. One that merely creeps closer would leave a remainder and fail.
    EXPECT_FLOAT_EQ(Float(HostPhone(), runner, "WalkBlend"), 2);
    Seconds(0.3);
    // After about 0.4 s of sprinting there is still one reset, so the event belongs to the change
    // and is not raised again in each sprinting frame.
    EXPECT_EQ(resets, 1);
    Send(ClientPhone(1), Record({0, 0.5f}, 0));
    Seconds(0.3);
    EXPECT_NEAR(Float(HostPhone(), runner, "WalkBlend"), 0.5f, 0.01f);
    // Going from the sprint back to a half-stick walk raises the event a second time.
    EXPECT_EQ(resets, 2);
}

// The aim target sits `distance` along the pitch from 0.9 m above the
// character's feet, on every peer.
TEST_F(PlayerPresentationTest, TheAimTargetIsTenMetresAlongThePitchFromAboveTheOrigin) {
    OpenRoom(1);
    const net::PlayerRef aimer = PlayerOf(1);
    Place(aimer, {0, 0, 0}, 0);
    // Level, down and up. For -45 the helper expects the target 7.07 m higher than its starting
    // point and 7.07 m forward.
    for (float pitch : {0.0f, 30.0f, -45.0f}) {
        Look(ClientPhone(1), 0, pitch);
        Seconds(0.3);
        for (Phone* phone : All()) {
            SCOPED_TRACE(testing::Message() << "pitch " << pitch << " on " << phone->world->name());
            ExpectAimTargetAlong(*phone, aimer, pitch);
        }
    }
}

// The aim target is placed again whenever anything it depends on moved:
// the body, its own transform, its distance, its parent below the body.
TEST_F(PlayerPresentationTest, TheAimTargetFollowsWhateverMovedSinceItWasPlaced) {
    OpenRoom(1);
    const net::PlayerRef aimer = PlayerOf(1);
    Place(aimer, {0, 0, 0}, 0);
    Look(ClientPhone(1), 0, 20);
    Seconds(0.3);
    // `disturb` gets the phone that is checked next, so a case can upset that phone's own copy.
    // `distance` is what the target must be at afterwards.
    struct Case {
        const char* what;
        std::function<void(Phone&)> disturb;
        float distance;
    };
    // Looks the component up on the phone it is given, since each phone places its own copy of the
    // target.
    auto aimTarget = [&](Phone& phone) { return SetPart(phone, aimer, "AimTarget")->GetComponent<NetworkAimTarget>(); };
    // The cases build on one another. The distance of 4 set by the third case stays in force,
    // which is why the fourth expects 4 again; reordering them would change the expected numbers.
    const std::vector<Case> cases = {
        {"the body moves", [&](Phone&) { Place(aimer, {3, 0, -2}, 90); }, 10},
        {"something else moves it",
         [&](Phone& phone) { In(phone, [&] { aimTarget(phone)->transform()->SetPosition({50, 50, 50}); }); }, 10},
        {"its distance changes", [&](Phone& phone) { In(phone, [&] { aimTarget(phone)->distance = 4; }); }, 4},
        {"its parent turns under the body",
         [&](Phone& phone) {
             // Turning the parent moves and turns the target in the world while its own local
             // values stay the same, so a check of the local values alone would not notice this
             // change.
             In(phone, [&] { aimTarget(phone)->transform()->parent()->SetLocalRotation(Quaternion::Euler(0, 90, 0)); });
         },
         4},
    };
    for (const Case& c : cases) {
        for (Phone* phone : All()) {
            SCOPED_TRACE(testing::Message() << c.what << " on " << phone->world->name());
            c.disturb(*phone);
            Seconds(0.3);
            ExpectAimTargetAlong(*phone, aimer, 20, c.distance);
        }
    }
}

// Each phone shows its own player as local and the others as remote, and
// hears through exactly one listener: its own player's camera.
TEST_F(PlayerPresentationTest, LocalAndRemoteCopiesGetTheirLayersObjectsAndOneListener) {
    OpenRoom(2);
    for (Phone* phone : All()) {
        const net::PlayerRef me = LocalPlayerOf(*phone);
        for (PlayerSpawner* s : Spawners(*phone)) {
            // Local means that the object's input authority is this phone's own player. The same
            // character is therefore local on one phone and remote on the others, and both
            // branches of the expectations below are exercised on each phone.
            const bool local = s->InputAuthority() == me;
            SCOPED_TRACE(testing::Message() << phone->world->name() << " sees " << s->InputAuthority().ToString());
            engine::Transform* root = s->transform();
            EXPECT_EQ(root->Find("LocalOnly")->gameObject()->activeSelf(), local);
            EXPECT_EQ(root->Find("LocalOnly/GunCamera")->gameObject()->activeSelf(), local);
            // Only the body's own layer changes; the player object stays a player.
            EXPECT_EQ(root->Find("HiderEnsemble/Body")->gameObject()->layer(), local ? 0 : GameLayers::Player);
            EXPECT_EQ(root->gameObject()->layer(), GameLayers::Player);
            // The gun goes the other way round from the body: it has a special layer on the
            // owner's phone and layer 0 elsewhere. The muzzle is checked as well because the layer
            // has to reach the gun's children.
            const int weapon = local ? GameLayers::LocalWeapon : 0;
            EXPECT_EQ(root->Find("HunterEnsemble/Body/Gun")->gameObject()->layer(), weapon);
            EXPECT_EQ(root->Find("HunterEnsemble/Body/Gun/Muzzle")->gameObject()->layer(), weapon);
        }
    }
    // Role changes show the other set; the peer still hears through one listener.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i)
            In(HostPhone(), [&] {
                PlayerSpawner* s = SpawnerOf(HostPhone(), PlayerOf(i));
                s->TrySetPlayerEnsemble(s->NetworkedPlayerState() == PlayerEnsemble::Hider ? PlayerEnsemble::Hunter
                                                                                          : PlayerEnsemble::Hider);
            });
        Seconds(0.5);
        for (Phone* phone : All()) {
            const auto listeners = EnabledListeners(*phone);
            ASSERT_EQ(listeners.size(), 1u) << phone->world->name();
            // A count of one would also be met by another player's camera, so the listener's owner
            // is traced through its parent spawner.
            EXPECT_EQ(listeners.front()->GetComponentInParent<PlayerSpawner>(true)->InputAuthority(),
                      LocalPlayerOf(*phone));
        }
    }
}

// A player object handed to another player (as a returning player reclaims
// its own) is set up for its new owner on every peer, and each peer keeps
// one listener.
TEST_F(PlayerPresentationTest, AnObjectHandedToAnotherPlayerIsSetUpForItsNewOwner) {
    OpenRoom(1);
    Phone& host = HostPhone();
    Phone& client = ClientPhone(1);
    // Puts a switched-off listener on the client. It must remain off when the client loses its
    // local object, which the last check shows by finding no enabled listener there.
    In(client, [&] {
        engine::GameObject* menu = client.world->CreateGameObject("MenuListener");
        client.world->DontDestroyOnLoad(menu);
        menu->AddComponent<media::AudioListener>()->SetEnabled(false);
    });
    // Done on the host, for the client's object. From here on no object in the room belongs to
    // player 1, and player 0 has two.
    In(host, [&] { SpawnerOf(host, PlayerOf(1))->Object()->AssignInputAuthority(PlayerOf(0)); });
    Seconds(0.5);
    PlayerSpawner* handed = SpawnerOf(host, PlayerOf(0));
    ASSERT_NE(handed, nullptr);
    // The host now holds two local objects; the last set up hears.
    EXPECT_EQ(EnabledListeners(host).size(), 1u);
    // Both objects now belong to the host's player, so both must show their local parts even
    // though just one of them may hear.
    for (PlayerSpawner* s : Spawners(host))
        EXPECT_TRUE(s->transform()->Find("LocalOnly")->gameObject()->activeSelf());
    // The client lost its only local object: nothing of it stays local.
    for (PlayerSpawner* s : Spawners(client)) {
        EXPECT_FALSE(s->GetComponent<FusionLocalPlayerSetup>()->IsSetUpAsLocal());
        EXPECT_FALSE(s->transform()->Find("LocalOnly")->gameObject()->activeSelf());
        EXPECT_EQ(s->transform()->Find("HiderEnsemble/Body")->gameObject()->layer(), GameLayers::Player);
    }
    EXPECT_TRUE(EnabledListeners(client).empty());
}

// Leaving the room gives the scene back the listener that was on before;
// one that was off stays off.
TEST_F(PlayerPresentationTest, DespawningTheLocalPlayerRestoresTheScenesOwnListener) {
    // The room is built by hand here and not with OpenRoom, since both listeners have to exist
    // before the local player is set up. DontDestroyOnLoad carries them over the scene change that
    // follows.
    Phone& host = AddPhone("Host");
    media::AudioListener* on = nullptr;
    media::AudioListener* off = nullptr;
    In(host, [&] {
        for (auto [name, listener] : {std::pair{"On", &on}, std::pair{"Off", &off}}) {
            engine::GameObject* object = host.world->CreateGameObject(name);
            host.world->DontDestroyOnLoad(object);
            *listener = object->AddComponent<media::AudioListener>();
        }
        off->SetEnabled(false);
    });
    ASSERT_TRUE(harness.Create(*host.world).has_value());
    ASSERT_TRUE(sim.RunUntil([&] { return Spawners(host).size() == 1; }, 10));
    // The one enabled listener is now the local player's, so the scene's own must have been
    // switched off for it.
    EXPECT_FALSE(on->enabled());
    EXPECT_EQ(EnabledListeners(host).size(), 1u);
    In(host, [&] { FusionRoomFlow::Instance()->Runner()->Despawn(Spawners(host).front()->Object()); });
    Seconds(0.1);
    EXPECT_TRUE(on->enabled());
    // Restoring must go by what was on before. Switching on whatever listeners the scene holds
    // would leave two enabled and fail here.
    EXPECT_FALSE(off->enabled());
    EXPECT_EQ(EnabledListeners(host).size(), 1u);
}

TEST_F(PlayerPresentationTest, AWhistleIsHeardOnceOnEveryPeerWhoeverWhistles) {
    OpenRoom(2);
    const net::PlayerRef whistler = PlayerOf(1);
    // Gives one play count per phone for the audio player of `player`, so {1, 1, 1} means that
    // each of the three phones played one sound for that character.
    auto heard = [&](net::PlayerRef player) {
        std::vector<int> out;
        for (Phone* phone : All()) out.push_back(In(*phone, [&] { return AudioOf(*phone, player)->localPlayCount(); }));
        return out;
    };
    // Another phone's copy of the whistler does not whistle for it.
    In(ClientPhone(2), [&] { SpawnerOf(ClientPhone(2), whistler)->RequestWhistle(); });
    Seconds(0.2);
    EXPECT_EQ(heard(whistler), (std::vector<int>{0, 0, 0}));

    // The whistler presses its panel's whistle button.
    In(ClientPhone(1), [&] {
        // The current world inside this call is the whistler's phone, so this finds that phone's
        // own panel.
        GameplayButtonsUI* panel = engine::World::Current().FindObjectOfType<GameplayButtonsUI>(true);
        ASSERT_NE(panel, nullptr);
        panel->TE_WhistleButtonClicked();
    });
    Seconds(0.2);
    // Exactly one also on the whistler's own phone: a sound played there at once and then again on
    // its way back from the host would count two.
    EXPECT_EQ(heard(whistler), (std::vector<int>{1, 1, 1}));
    for (Phone* phone : All()) {
        const auto sounds = SoundObjects(*phone, "Whistle");
        ASSERT_EQ(sounds.size(), 1u) << phone->world->name();
        // The reference is the host's position of the whistler, with 0.1 m allowed for the
        // differences between phones.
        EXPECT_LT(Vector3::Distance(sounds.front()->transform()->position(), PositionOf(HostPhone(), whistler)), 0.1f);
        EXPECT_EQ(sounds.front()->spatialBlend(), 1);
        EXPECT_EQ(sounds.front()->maxDistance(), 40);
        EXPECT_TRUE(sounds.front()->isPlaying());
    }
    // The host's own player takes the host's path.
    In(HostPhone(), [&] { SpawnerOf(HostPhone(), PlayerOf(0))->RequestWhistle(); });
    Seconds(0.2);
    EXPECT_EQ(heard(PlayerOf(0)), (std::vector<int>{1, 1, 1}));
    // The sound objects go when their clip has played.
    Seconds(1.5);
    for (Phone* phone : All()) EXPECT_TRUE(SoundObjects(*phone, "Whistle").empty());
}

// A modified client's requests: sounds it may not ask for, far from its
// character, too loud or too many. Nothing refused plays anywhere.
TEST_F(PlayerPresentationTest, AForgedSoundRequestIsRefusedAndPlaysNowhere) {
    OpenRoom(2);
    const net::PlayerRef forger = PlayerOf(1);
    // The character stands at the origin, which makes the request at {40, 0, 0} one from 40 m
    // away.
    Place(forger, {0, 0, 0});
    Seconds(0.3);
    // Calls the RPC directly on the sender's copy of the object, past the panel and the other code
    // that would normally ask for a sound. `from` and `objectOf` are separate so that a phone can
    // try it on a character that is not its own.
    auto request = [&](Phone& from, net::PlayerRef objectOf, const char* id, Vector3 at, float factor) {
        In(from, [&] {
            AudioOf(from, objectOf)->RPC_RequestPlay3DAudio(net::NetworkString<64>(id), at, factor);
        });
    };
    auto heard = [&](net::PlayerRef player) {
        int total = 0;
        for (Phone* phone : All()) total += In(*phone, [&] { return AudioOf(*phone, player)->localPlayCount(); });
        return total;
    };
    Phone& mallory = ClientPhone(1);
    request(mallory, forger, "Shoot", {0, 0, 0}, 1);          // the host's sound
    request(mallory, forger, "Unknown", {0, 0, 0}, 1);        // not a sound
    request(mallory, forger, "Footstep", {40, 0, 0}, 1);      // far away
    request(ClientPhone(2), forger, "Footstep", {0, 0, 0}, 1);  // not its object
    Seconds(0.3);
    EXPECT_EQ(heard(forger), 0);
    // Four requests were sent and three are counted. The one from the phone that does not own the
    // object never enters this count.
    EXPECT_EQ(In(HostPhone(), [&] { return AudioOf(HostPhone(), forger)->refusedRequestCount(); }), 3);

    // Too loud plays at the sound's own volume; a flood is cut to the burst.
    request(mallory, forger, "Whistle", {0, 1, 0}, 50);
    Seconds(0.3);
    // One accepted whistle gives a total of 3, one play on each phone. The factor of 50 must not
    // carry over into the volume checked below.
    EXPECT_EQ(heard(forger), 3);
    for (Phone* phone : All()) {
        const auto sounds = SoundObjects(*phone, "Whistle");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_FLOAT_EQ(sounds.front()->volume(), 1);
    }
    for (int i = 0; i < 40; ++i) request(mallory, forger, "Footstep", {0, 0, 0}, 0.5f);
    Seconds(0.3);
    // Takes off the three whistle plays. With ten steps accepted, for instance, the total would be
    // 33, leaving 30 plays and 10 steps per phone.
    const int played = heard(forger) - 3;
    // A remainder would mean that some phones played a step that others did not.
    EXPECT_EQ(played % 3, 0);
    // The two bounds work together: a flood refused outright fails the lower one, and one let
    // through well beyond the burst fails the upper one.
    EXPECT_LE(played / 3, Network3DAudioPlayer::RequestBurst + 2);
    EXPECT_GE(played / 3, Network3DAudioPlayer::RequestBurst - 1);
}

// The owner's steps: no closer than the walking or running interval, none
// while crouched or standing.
TEST_F(PlayerPresentationTest, FootstepsComeAtTheWalkingOrRunningIntervalOnlyWhileMoving) {
    OpenRoom(0);
    const net::PlayerRef me = PlayerOf(0);
    struct Case {
        const char* name;
        float speed;
        PlayerNetworkInput record;
        float interval;  // 0: no steps
        bool posed = false;
    };
    // "walk" and "run" send the same record without Sprint and differ only in speed, so the
    // interval has to follow the pace, with the change somewhere between 3.4 and 3.6, and not the
    // button.
    const Case cases[] = {
        {"walk", 3.4f, Record({0, 1}, 0), 0.45f},
        {"run", 3.6f, Record({0, 1}, 0), 0.25f},
        {"crouched", 3.4f, Record({0, 1}, 0, {B::Crouch}), 0},
        {"standing", 3.4f, Record({}, 0), 0},
        {"posed while walking", 3.4f, Record({0, 1}, 0), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(me, {0, 0, -6});
        In(HostPhone(), [&] {
            // For the crouched case 3.4 becomes 6.8, which crouching brings back to 3.4. The
            // silence expected there is then due to crouching and not to a slower pace.
            ThirdPersonController* controller = ControllerOf(HostPhone(), me);
            // Crouching halves it: walk at the same pace.
            controller->forwardSpeed = c.record.IsSet(B::Crouch) ? c.speed * 2 : c.speed;
        });
        Send(HostPhone(), c.record);
        // Lets the character get up to pace before anything is measured.
        Seconds(0.5);
        // The pose is applied once the character is already walking, and the input is left as it
        // was, so the pose alone has to silence the steps.
        if (c.posed)
            In(HostPhone(), [&] { SpawnerOf(HostPhone(), me)->GetEnsembleObject()->GetComponent<PosesHandler>()->ApplyPose(0); });
        CharacterSound* steps = SetPart(HostPhone(), me, "Body")->GetComponent<CharacterSound>();
        Network3DAudioPlayer* audio = AudioOf(HostPhone(), me);
        std::vector<double> at;
        int before = audio->localPlayCount();
        // The animation's step events and one more call a frame; each step
        // is stamped with the game time it was decided at.
        auto stamp = [&] {
            if (audio->localPlayCount() != before) at.push_back(HostPhone().world->time().time);
            before = audio->localPlayCount();
        };
        // Asking for a step in each frame makes the interval the thing that limits the steps, and
        // not the rhythm of the animation.
        for (int frame = 0; frame < 120; ++frame) {
            In(HostPhone(), [&] { steps->PlayFootstepSound(); });
            stamp();
            sim.StepFrames(1, kFrame);
            stamp();
        }
        if (c.interval == 0) {
            EXPECT_TRUE(at.empty());
            continue;
        }
        // Three stamps give at least two gaps to measure, so the loop below cannot pass by having
        // nothing to compare.
        ASSERT_GE(at.size(), 3u);
        for (std::size_t i = 1; i < at.size(); ++i) {
            // A step may not come before its interval is over. As one is asked for in each frame,
            // it also cannot be more than about a frame late: after a step at 2.00 s, the next
            // walking step is due from 2.45 s and at the latest one kFrame after that.
            EXPECT_GE(at[i] - at[i - 1], c.interval - 1e-6);
            EXPECT_LE(at[i] - at[i - 1], c.interval + kFrame + 1e-6);
        }
    }
}

}  // namespace
}  // namespace hs::movement_test

namespace hs::movement_test {
namespace {

// Adds nothing to its base. It gives the test a suite name of its own while keeping the helpers.
class CaughtBlinkTest : public PlayerPresentationTest {};

// A caught hider blinks on every peer through its delay; a frozen one
// until it is released.
TEST_F(CaughtBlinkTest, ACaughtHiderBlinksThroughItsDelayAndAFrozenOneUntilReleased) {
    OpenRoom(2);
    const net::PlayerRef hider = PlayerOf(1);
    auto blinking = [&] {
        std::vector<bool> out;
        for (Phone* phone : All())
            out.push_back(In(*phone, [&] { return SpawnerOf(*phone, hider)->GetComponent<CharacterBlink>()->IsBlinking(); }));
        return out;
    };
    const std::vector<bool> everyone{true, true, true};
    const std::vector<bool> nobody{false, false, false};
    EXPECT_EQ(blinking(), nobody);
    In(HostPhone(), [&] { EXPECT_TRUE(SpawnerOf(HostPhone(), hider)->TrySetRevealFrozen(true)); });
    // Twice the caught delay used further down, so a freeze that ended by itself after such a
    // delay would be noticed.
    Seconds(2);
    EXPECT_EQ(blinking(), everyone);
    In(HostPhone(), [&] { EXPECT_TRUE(SpawnerOf(HostPhone(), hider)->TrySetRevealFrozen(false)); });
    Seconds(0.2);
    EXPECT_EQ(blinking(), nobody);

    // The delay lasts 1 s. The first look, at 0.5 s, falls inside it, and the second, at 1.5 s,
    // falls after its end.
    In(HostPhone(), [&] { EXPECT_TRUE(SpawnerOf(HostPhone(), hider)->TryStartCaughtDelay(1, GameplayMode::Basic)); });
    Seconds(0.5);
    EXPECT_EQ(blinking(), everyone);
    Seconds(1);
    EXPECT_EQ(blinking(), nobody);
}

}  // namespace
}  // namespace hs::movement_test

namespace hs::movement_test {
namespace {

class HunterAnimationTest : public PlayerPresentationTest {};

// The hunter's legs are driven by CrouchBlend and the two strafe blends. The sign of CrouchBlend
// gives the direction, so -1 is the full walk played backwards.
TEST_F(HunterAnimationTest, AHunterWalkingBackwardsPlaysItsCrouchWalkInReverseAndStrafesSmoothly) {
    OpenRoom(1);
    const net::PlayerRef hunter = PlayerOf(1);
    In(HostPhone(), [&] { EXPECT_TRUE(SpawnerOf(HostPhone(), hunter)->TrySetPlayerEnsemble(PlayerEnsemble::Hunter)); });
    // The set has to change on the phones before the hunter's animator can be read, since the
    // helpers look below the set that is current.
    Seconds(0.3);
    Place(hunter, {0, 0, 0});
    Send(ClientPhone(1), Record({0, -1}, 0));
    Seconds(0.2);
    // Read 0.2 s after the input was sent, when the blend must be under way but not finished. A
    // value that jumped would already be at -1 and fail the second check.
    const float early = Float(HostPhone(), hunter, "StrafeYBlend");
    EXPECT_LT(early, -0.3f);
    EXPECT_GT(early, -1);
    Seconds(0.5);
    for (Phone* phone : All()) {
        SCOPED_TRACE(phone->world->name());
        EXPECT_NEAR(Float(*phone, hunter, "CrouchBlend"), -1, 0.01f);
        EXPECT_NEAR(Float(*phone, hunter, "StrafeYBlend"), -1, 0.02f);
        EXPECT_NEAR(Float(*phone, hunter, "StrafeXBlend"), 0, 0.01f);
        EXPECT_EQ(Float(*phone, hunter, "WalkBlend"), 0);  // never set for the hunter
    }
    // A full sideways stick doubled by Sprint gives 2, the same rule as for WalkBlend. It is read
    // on the hunter's own phone.
    Send(ClientPhone(1), Record({1, 0}, 0, {PlayerInputButton::Sprint}));
    Seconds(0.7);
    EXPECT_NEAR(Float(ClientPhone(1), hunter, "StrafeXBlend"), 2, 0.05f);
}

}  // namespace
}  // namespace hs::movement_test
