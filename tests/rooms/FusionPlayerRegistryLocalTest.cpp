/*
 * Checks when a peer's registry takes an object as its own, and whether that gives the peer local
 * authority. Registration starts in the fakes' spawn and authority callbacks, and the tests read
 * the result through `MyPlayer`, `MySpectator` and `HasLocalAuthority`.
 */
#include "FusionPlayerRegistryFixture.h"

namespace hs::registry_test {
namespace {

using engine::WorldScope;

using RegistryLocalTest = RegistryFixture;

// What a listener of the local registration can read of the host's own
// player at that moment.
struct SeenAtRegistration {
    int registrations = 0;
    bool listed = false;
    bool runnerPlayerObject = false;
    // -1 means the listener never ran, which differs from 0, an object whose identity was not yet
    // set.
    std::int32_t generation = -1;
    bool hasLocalAuthority = false;
};

TEST_F(RegistryLocalTest, TheHostsOwnPlayerIsRegisteredOnlyOnceTheRoomKnowsIt) {
    Peer& host = AddPeer("host");
    SeenAtRegistration seen;
    // Added before the start, because the host's registration happens while `StartHost` runs.
    host.registry->LocalPlayerRegistered.AddListener([&](NetworkObject* object) {
        ++seen.registrations;
        NetworkObject* listed = nullptr;
        const PlayerRef me = host.runner->LocalPlayer();
        seen.listed = host.registry->TryGetPlayerObject(me, listed) && listed == object;
        NetworkObject* own = nullptr;
        seen.runnerPlayerObject = host.runner->TryGetPlayerObject(me, own) && own == object;
        seen.generation = object->gameObject()->GetComponent<FakeResumeObject>()->ReconnectGeneration();
        seen.hasLocalAuthority = host.registry->HasLocalAuthority();
    });
    ASSERT_TRUE(StartHost(host).Ok);
    EXPECT_EQ(seen.registrations, 1);
    EXPECT_TRUE(seen.listed);
    EXPECT_TRUE(seen.runnerPlayerObject);
    // A generation of 1 shows that the reconnect identity was written before the listener was
    // called.
    EXPECT_EQ(seen.generation, 1);
    EXPECT_TRUE(seen.hasLocalAuthority);
    EXPECT_NE(host.registry->MyPlayer(), nullptr);
}

// A client's own object still registers when it is spawned on that client.
TEST_F(RegistryLocalTest, AClientRegistersItsOwnObjectWhenItArrives) {
    Peer* host;
    Peer* client;
    ASSERT_NO_FATAL_FAILURE(HostAndClient(host, client));
    Peer& a = *client;
    ASSERT_NE(a.registry->MyPlayer(), nullptr);
    EXPECT_EQ(a.registry->MyPlayer()->InputAuthority(), a.runner->LocalPlayer());
    EXPECT_TRUE(a.registry->HasLocalAuthority());
}

TEST_F(RegistryLocalTest, LocalAuthorityFallsThroughToTheSpectatorWhenThePlayerObjectHasNone) {
    Peer* hostPeer;
    Peer* a;
    ASSERT_NO_FATAL_FAILURE(HostAndClient(hostPeer, a));
    Peer& host = *hostPeer;
    WorldScope scope(*host.world);
    NetworkObject* own = host.registry->MyPlayer();
    ASSERT_NE(own, nullptr);
    // The object stays the host's `MyPlayer` but now answers to the client, so it no longer gives
    // the host local authority.
    own->AssignInputAuthority(a->runner->LocalPlayer());
    EXPECT_FALSE(host.registry->HasLocalAuthority());

    NetworkObject* spectator =
        host.runner->Spawn(spectatorPrefab, Vector3{}, Quaternion::identity, host.runner->LocalPlayer());
    ASSERT_NE(spectator, nullptr);
    ASSERT_EQ(host.registry->MySpectator(), spectator);
    EXPECT_EQ(host.registry->MyPlayer(), own);
    EXPECT_TRUE(host.registry->HasLocalAuthority());
}

}  // namespace
}  // namespace hs::registry_test
