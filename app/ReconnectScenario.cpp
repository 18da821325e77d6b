/*
 * Plays one named reconnect path on a HeadlessRoomStage and answers whether the players ended
 * where they should. Run picks the path; each path notes what it needs beforehand, disturbs a
 * phone or the host, then polls a condition through the stage's RunUntil. Questions to a phone go
 * through Ask, which runs a lambda on that peer's room flow. A link cut by StartDrop stays down
 * until some later condition calls RestoreDueLinks, so a wait that needs the link back has to call
 * it.
 */
#include "app/ReconnectScenario.h"

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "foundation/GameText.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/net/LocalCloud.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

namespace {

constexpr double kReservationSeconds = 90;
// How long the cloud waits on a quiet peer before it tells the host.
constexpr double kCloudQuietSeconds = 10;

class ReconnectScenario {
public:
    ReconnectScenario(std::uint64_t seed, HeadlessRoomStage& stage) : rng_(seed), stage_(stage) {}

    // "host-leaves" goes first because it gathers its own clients. The other paths need at least
    // one, which also keeps the modulo below from dividing by zero. In a room without clients an
    // unknown name is therefore reported as a missing client.
    bool Run(const std::string& name) {
        if (name == "host-leaves") return HostLeaves();
        std::vector<int> clients = ClientsInRoom();
        if (clients.empty()) return Fail("there is no client in the room to play '" + name + "' with");
        if (name == "mixed") return Mixed(clients);
        const int client = clients[rng_() % clients.size()];
        if (name == "quick-rejoin") return QuickRejoin(client);
        if (name == "restart") return Restart(client);
        if (name == "away") return Away(client);
        return Fail("no scenario '" + name + "'");
    }

private:
    std::vector<int> ClientsInRoom() const {
        std::vector<int> clients;
        // Peer 0 is the host, so the clients start at 1.
        for (int peer = 1; peer < stage_.PeerCount(); ++peer)
            if (stage_.InRoom(peer)) clients.push_back(peer);
        return clients;
    }

    bool Fail(const std::string& why) {
        stage_.Report(why);
        return false;
    }

    // The stage's callback returns nothing, so the answer leaves through a local; T must be
    // default constructible.
    template <class T, class F>
    T Ask(int peer, F&& f) {
        T value{};
        stage_.In(peer, [&](FusionRoomFlow& flow) { value = f(flow); });
        return value;
    }

    // An id rather than a pointer, so the place can still be compared when the object behind it
    // has been replaced. Empty when the player has no object.
    std::optional<net::NetworkId> Place(int peer) {
        return Ask<std::optional<net::NetworkId>>(peer, [](FusionRoomFlow& flow) {
            net::NetworkObject* object = flow.MyPlayer();
            return object ? std::optional<net::NetworkId>(object->Id()) : std::nullopt;
        });
    }

    RoomReconnectState State(int peer) {
        return Ask<RoomReconnectState>(peer, [](FusionRoomFlow& flow) { return flow.ReconnectState(); });
    }

    // In its room, connected, its own object back and the overlay gone.
    bool BackInRoom(int peer) {
        // The order matters: the lifecycle is asked only once a runner exists and runs. A flow
        // without a loading canvas counts as having no overlay.
        return Ask<bool>(peer, [](FusionRoomFlow& flow) {
            net::NetworkRunner* runner = flow.Runner();
            return runner && runner->IsRunning() && flow.RunnerLifecycle()->IsInRoomSession() && flow.MyPlayer() &&
                   flow.ReconnectState() == RoomReconnectState::Connected &&
                   !(flow.loadingCanvasHandler && flow.loadingCanvasHandler->gameObject()->activeInHierarchy());
        });
    }

    std::string Text(int peer, const char* key) {
        return Ask<std::string>(peer, [key](FusionRoomFlow&) { return GameText::Get(key); });
    }

    // Both ends are included: Seconds(2, 6) takes the draw modulo 5, so a remainder of 3 gives 5
    // s. `high` must not be below `low`.
    int Seconds(int low, int high) { return low + static_cast<int>(rng_() % static_cast<unsigned>(high - low + 1)); }

    void SetPaused(int peer, bool paused) {
        stage_.In(peer, [&](FusionRoomFlow&) { stage_.World(peer).SetApplicationPaused(paused); });
    }

    // Called once BackInRoom has held, which requires a player object, so an empty `before` fails
    // here as another place would.
    bool SamePlace(int peer, const std::optional<net::NetworkId>& before) {
        if (Place(peer) != before) return Fail(stage_.Name(peer) + " came back to another place than its own");
        stage_.Say(peer, "back in the room, in its own place");
        return true;
    }

    // The link drops and comes back before the cloud gives up on it.
    bool StartDrop(int peer, int seconds) {
        // Read while the runner is still connected and kept in the Drop, so the very link that was
        // cut is the one restored.
        const int link = Ask<int>(peer, [](FusionRoomFlow& flow) { return flow.Runner()->CloudPeerId(); });
        stage_.Say(peer, "loses its connection for " + std::to_string(seconds) + " s");
        stage_.Cloud().DropConnection(link);
        drops_.push_back({link, stage_.Now() + seconds, peer});
        return true;
    }

    // The predicate restores a link as it marks the entry for removal, so each drop is restored
    // once. Drops not yet due stay listed for the next poll.
    void RestoreDueLinks() {
        std::erase_if(drops_, [&](const Drop& drop) {
            if (stage_.Now() < drop.restoreAt) return false;
            stage_.Cloud().RestoreConnection(drop.link);
            stage_.Say(drop.peer, "connection back");
            return true;
        });
    }

    bool QuickRejoin(int client) {
        const auto before = Place(client);
        stage_.Settle(Seconds(0, 2));
        StartDrop(client, Seconds(2, 6));
        // This wait leaves due links alone: even if a 2 s drop runs out here, the link stays down
        // until the client has noticed the loss.
        if (!stage_.RunUntil([&] { return State(client) == RoomReconnectState::QuickReconnecting; },
                             stage_.Name(client) + " noticing the lost connection", 5))
            return false;
        if (!stage_.RunUntil(
                [&] {
                    RestoreDueLinks();
                    // Both parts are needed: the link must have been restored, and the client must
                    // have made its way back over it.
                    return drops_.empty() && BackInRoom(client);
                },
                stage_.Name(client) + " rejoining its room", 20))
            return false;
        return SamePlace(client, before);
    }

    bool Restart(int client) {
        // Taken before the restart, as it is what the returning player is measured against. No
        // link is cut here, so the wait has nothing to restore.
        const auto before = Place(client);
        stage_.Settle(Seconds(0, 2));
        stage_.Restart(client);
        if (!stage_.RunUntil([&] { return BackInRoom(client); }, stage_.Name(client) + " rejoining after the restart",
                             30))
            return false;
        return SamePlace(client, before);
    }

    // Away past the reservation: the host frees the place, and the player
    // comes back to the main menu with the lost-connection text.
    bool Away(int client) {
        // 10 + 90 gives 100 s, and the draw adds 5 to 20, so the app stays paused for 105 to 120
        // s, past both waits together.
        const int seconds = static_cast<int>(kCloudQuietSeconds + kReservationSeconds) + Seconds(5, 20);
        // Counted before the pause, so the check at the end can ask for exactly one place fewer:
        // with 4 before, the host must come down to 3.
        const int placesBefore = HostPlaces();
        SetPaused(client, true);
        stage_.Say(client, "app in the background for " + std::to_string(seconds) + " s");
        stage_.Settle(seconds);
        SetPaused(client, false);
        stage_.Say(client, "app back in the foreground");
        if (!stage_.RunUntil([&] { return stage_.BackInMainMenu(client); },
                             stage_.Name(client) + " returning to the main menu", 20))
            return false;
        stage_.SetInRoom(client, false);
        // Looked up on the client itself, so it is compared with the text that phone would show.
        const std::string expected = Text(client, "Loading_ConnectionLost");
        const auto& toasts = stage_.Toasts(client);
        if (std::find(toasts.begin(), toasts.end(), expected) == toasts.end())
            return Fail(stage_.Name(client) + " is in the main menu without the text '" + expected + "'");
        if (!stage_.RunUntil([&] { return HostPlaces() == placesBefore - 1; },
                             "the host freeing " + stage_.Name(client) + "'s place", 5))
            return false;
        stage_.Say(0, "freed " + stage_.Name(client) + "'s place");
        return true;
    }

    int HostPlaces() {
        return Ask<int>(0, [](FusionRoomFlow& flow) { return flow.Players()->CountSlots(RoomJoinMode::Player); });
    }

    bool HostLeaves() {
        stage_.Settle(Seconds(0, 2));
        // Listed before the host goes, as these are the clients that must each be told.
        std::vector<int> clients = ClientsInRoom();
        if (!stage_.Leave(0)) return false;
        for (int client : clients) {
            // The clients are waited for in turn, so a later one has also had the time spent on
            // those before it.
            if (!stage_.RunUntil([&] { return stage_.BackInMainMenu(client); },
                                 stage_.Name(client) + " returning to the main menu", 10))
                return false;
            stage_.SetInRoom(client, false);
            stage_.Say(client, "back in the main menu");
            const std::string expected = Text(client, "Gameplay_HostLeft");
            const auto& toasts = stage_.Toasts(client);
            if (std::find(toasts.begin(), toasts.end(), expected) == toasts.end())
                return Fail(stage_.Name(client) + " is in the main menu without the text '" + expected + "'");
        }
        return true;
    }

    // Every client drops, restarts or stays, at a seeded moment of the first
    // few seconds; then each must be back in its own place.
    bool Mixed(const std::vector<int>& clients) {
        // Every place is noted before the first disturbance; before[i] belongs to clients[i].
        std::vector<std::optional<net::NetworkId>> before;
        for (int client : clients) before.push_back(Place(client));
        for (int client : clients) {
            stage_.Settle(Seconds(0, 2));
            // Links come back only at these polls while the loop runs. A 1 s drop made at 10 s and
            // followed by a 2 s settle is restored at about 12 s, not 11.
            RestoreDueLinks();
            switch (rng_() % 3) {
                case 0: StartDrop(client, Seconds(1, 6)); break;
                case 1: stage_.Restart(client); break;
                default: stage_.Say(client, "stays"); break;
            }
        }
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const int client = clients[i];
            if (!stage_.RunUntil(
                    [&] {
                        // Restores any client's due link, not just this one's, so the others go on
                        // recovering during this wait.
                        RestoreDueLinks();
                        return BackInRoom(client);
                    },
                    stage_.Name(client) + " back in its room", 30))
                return false;
            if (!SamePlace(client, before[i])) return false;
        }
        // The loop above can end with a drop still listed, so the scenario waits here and leaves
        // no link down.
        return stage_.RunUntil(
            [&] {
                RestoreDueLinks();
                return drops_.empty();
            },
            "every link restored", 10);
    }

    // `link` is the cloud's id for the connection, `peer` the stage's index of the phone; they are
    // separate numberings. `restoreAt` is on the stage's clock.
    struct Drop {
        int link;
        double restoreAt;
        int peer;
    };
    // The one source of chance for all paths: adding, removing or reordering a draw changes what a
    // given seed plays.
    std::mt19937_64 rng_;
    HeadlessRoomStage& stage_;
    std::vector<Drop> drops_;
};

}  // namespace

// A new object for each call, so no pending drop carries over and the seed starts its sequence
// afresh.
bool RunReconnectScenario(const std::string& name, std::uint64_t seed, HeadlessRoomStage& stage) {
    return ReconnectScenario(seed, stage).Run(name);
}

}  // namespace hs
