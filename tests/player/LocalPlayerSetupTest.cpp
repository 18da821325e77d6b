/*
 * Joins peers to a session with a small player template and checks how the set-up components treat
 * the local player's copy compared with the copy of someone else. The constructor registers the
 * template; each peer then has its own world, where layer names have to be set before the session
 * starts because the components look them up as copies spawn. CopyOf picks a player's copy out of
 * one peer's world, and the tests read its layers, components and active flags.
 */
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"
#include "player/FusionLocalComponent.h"
#include "player/FusionLocalPlayerLayers.h"
#include "player/FusionLocalPlayerSetup.h"
#include "player/FusionWeaponVisibilitySetup.h"
#include "player/PlayerSpawner.h"
#include "tests/rooms/FusionPlayerRegistryFixture.h"

namespace hs::registry_test {
namespace {

using engine::WorldScope;

constexpr int kPlayerLayer = 8;
// Differs from 0 and from the player layer, the two places a changed object can go, so an object
// still on 5 was left as the template built it.
constexpr int kTemplateLayer = 5;

// A player template with the set-up pieces and nothing else; its worlds
// name the "Player" layer but not "LocalWeapon".
class LocalPlayerSetupTest : public RegistryFixture {
protected:
    net::NetworkPrefabRef prefab;
    LocalPlayerSetupTest() {
        prefab = templates->Register(engine::ObjectTemplate("SetUpPlayer", [](engine::GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<PlayerSpawner>();
            // Puts each child on the template layer. It takes the world that is current when the
            // builder runs, so the same template can be built in the host's world and in the
            // client's.
            auto child = [&](const char* name, engine::GameObject& parent) {
                engine::GameObject* go = engine::World::Current().CreateGameObject(name, parent.transform());
                go->SetLayer(kTemplateLayer);
                return go;
            };
            auto* local = root.AddComponent<FusionLocalComponent>();
            engine::GameObject* paintable = child("Paintable", root);
            local->cwPaintableMeshCollider = paintable->AddComponent<physics::MeshCollider>();
            local->cwPaintableMeshRenderer = paintable->AddComponent<render::MeshRenderer>();
            local->seeThroughManager = child("SeeThrough", root);

            engine::GameObject* body = child("Body", root);
            // Hand hangs below Body, and Muzzle below Gun, so that a change to one object can be
            // told from a change to its whole subtree.
            child("Hand", *body);
            root.AddComponent<FusionLocalPlayerLayers>()->playerObject = body;

            auto* weapon = root.AddComponent<FusionWeaponVisibilitySetup>();
            engine::GameObject* gun = child("Gun", *body);
            child("Muzzle", *gun);
            weapon->gunObject = gun;
            weapon->gunCamera = child("GunCamera", root);

            engine::GameObject* camera = child("Camera", root);
            camera->AddComponent<camera::Camera>();
            auto* setup = root.AddComponent<FusionLocalPlayerSetup>();
            setup->localOnlyObjects.emplace_back(camera);
        }));
    }

    Peer& Join(const std::string& name) {
        Peer& peer = AddPeer(name, {}, prefab);
        peer.world->SetLayerName(kPlayerLayer, "Player");
        // AddPeer has already counted this peer, so a size of 1 means it is the first and becomes
        // the host; later ones join as clients.
        if (peers.size() == 1) EXPECT_TRUE(StartHost(peer).Ok);
        else EXPECT_TRUE(StartClient(peer).Ok);
        Frames();
        return peer;
    }

    engine::Transform* CopyOf(Peer& seenBy, PlayerRef player) {
        for (FusionLocalPlayerSetup* s : seenBy.world->FindObjectsOfType<FusionLocalPlayerSetup>(true))
            if (s->InputAuthority() == player) return s->transform();
        return nullptr;
    }
};

TEST_F(LocalPlayerSetupTest, OnlyTheLocalCopyKeepsItsPaintingAndSeeThroughAndItsBodyLayerDiffers) {
    Peer& host = Join("host");
    Peer& client = Join("client");
    for (Peer* peer : {&host, &client}) {
        WorldScope scope(*peer->world);
        for (PlayerRef player : {PlayerRef{1}, PlayerRef{2}}) {
            engine::Transform* copy = CopyOf(*peer, player);
            ASSERT_NE(copy, nullptr);
            // Two peers times two players gives four cases, and this is true in two of them: the
            // host seeing player 1 and the client seeing player 2.
            const bool local = peer->runner->LocalPlayer() == player;
            SCOPED_TRACE(peer->name + " sees " + player.ToString());
            EXPECT_EQ(copy->Find("Paintable")->gameObject()->GetComponent<physics::MeshCollider>() != nullptr, local);
            EXPECT_EQ(copy->Find("SeeThrough") != nullptr, local);
            // A remote copy loses the painting collider but keeps the object and its renderer,
            // moved to layer 0, so it can still be drawn.
            EXPECT_EQ(copy->Find("Paintable")->gameObject()->layer(), local ? kTemplateLayer : 0);
            EXPECT_NE(copy->Find("Paintable")->gameObject()->GetComponent<render::MeshRenderer>(), nullptr);
            // The body's own layer only.
            EXPECT_EQ(copy->Find("Body")->gameObject()->layer(), local ? 0 : kPlayerLayer);
            EXPECT_EQ(copy->Find("Body/Hand")->gameObject()->layer(), kTemplateLayer);
            EXPECT_EQ(copy->Find("Camera")->gameObject()->activeSelf(), local);
        }
    }
}

TEST_F(LocalPlayerSetupTest, AMissingWeaponLayerIsReportedAndTheGunCameraKeepsItsTemplateState) {
    Join("host");
    Peer& client = AddPeer("client", {}, prefab);
    client.world->SetLayerName(kPlayerLayer, "Player");
    // The capture has to be in place before StartClient, because the error is logged during the
    // spawn. Join would return too late for that, so the client is set up by hand.
    LogCapture capture(client.world->logger());
    ASSERT_TRUE(StartClient(client).Ok);
    Frames();
    // Its own copy met the missing layer when it was spawned.
    EXPECT_EQ(capture.Count(LogLevel::Error, "Layer does not exist: LocalWeapon"), 1);
    {
        WorldScope scope(*client.world);
        engine::Transform* mine = CopyOf(client, PlayerRef{2});
        EXPECT_TRUE(mine->Find("GunCamera")->gameObject()->activeSelf());
        EXPECT_EQ(mine->Find("Body/Gun/Muzzle")->gameObject()->layer(), kTemplateLayer);
        EXPECT_EQ(mine->gameObject()->GetComponent<FusionWeaponVisibilitySetup>()->GetCurrentWeaponRenderLayer(), -1);
        // A remote copy's gun goes to "Default", all of it, and its gun camera off.
        engine::Transform* theirs = CopyOf(client, PlayerRef{1});
        EXPECT_FALSE(theirs->Find("GunCamera")->gameObject()->activeSelf());
        EXPECT_EQ(theirs->Find("Body/Gun/Muzzle")->gameObject()->layer(), 0);
        EXPECT_EQ(theirs->gameObject()->GetComponent<FusionWeaponVisibilitySetup>()->GetCurrentWeaponRenderLayer(), 0);
    }
}

TEST_F(LocalPlayerSetupTest, AMissingPlayerLayerLeavesTheBodyAsBuilt) {
    Peer& host = AddPeer("host", {}, prefab);  // names no layers
    LogCapture capture(host.world->logger());
    ASSERT_TRUE(StartHost(host).Ok);
    Frames();
    WorldScope scope(*host.world);
    // With "Player" named, a local body goes to layer 0, as the first test shows. When the name is
    // missing that step is not taken, so even the local body stays on 5.
    EXPECT_EQ(CopyOf(host, PlayerRef{1})->Find("Body")->gameObject()->layer(), kTemplateLayer);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Layer does not exist: Player"), 1);
}

TEST_F(LocalPlayerSetupTest, ALocalCopyWithoutACameraWarnsAndLeavesTheListenersAlone) {
    net::NetworkPrefabRef bare = templates->Register(engine::ObjectTemplate("NoCamera", [](engine::GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<PlayerSpawner>();
        root.AddComponent<FusionLocalPlayerSetup>();
    }));
    Peer& host = AddPeer("host", {}, bare);
    media::AudioListener* scene = nullptr;
    {
        WorldScope scope(*host.world);
        engine::GameObject* go = host.world->CreateGameObject("SceneListener");
        // Keeps the listener alive should starting the session load a scene, so that the pointer
        // used at the end stays valid.
        host.world->DontDestroyOnLoad(go);
        scene = go->AddComponent<media::AudioListener>();
    }
    LogCapture capture(host.world->logger());
    ASSERT_TRUE(StartHost(host).Ok);
    Frames();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "could not find a local camera for 3D audio."), 1);
    // With no local camera to take over the listening, the scene's own listener stays on and sound
    // can still be heard.
    EXPECT_TRUE(scene->enabled());
}

}  // namespace
}  // namespace hs::registry_test
