/*
 * Tells footsteps from whistles by counting alone: the players in each phone's world keep a
 * running number of sounds played, and the sim steps on until no phone's number changes.
 * WhistleAndCheck takes that total as the footsteps, has everyone whistle, waits for quiet again
 * and takes the growth as the whistles. The order matters, since a footstep still on its way at
 * the first count would pass for a whistle at the second.
 */
#include "app/LobbyHearing.h"

#include <string>

#include "platform/media/AudioSource.h"
#include "platform/net/NetworkRunner.h"
#include "player/Network3DAudioPlayer.h"
#include "player/PlayerSpawner.h"

namespace hs {

namespace {
constexpr double kFrame = 1.0 / 60.0;
// Sounds on a slow link arrive a while after they were made: a phone has
// heard all there is once no phone has heard anything new for this long.
constexpr double kQuietSeconds = 1;
constexpr double kMostWaitSeconds = 10;
}  // namespace

LobbyHearing::LobbyHearing(engine::testing::Sim& s, std::vector<LobbyPlay::Peer> p, LobbyPlay::Say sy,
                           std::ostream& o)
    : sim(s), peers(std::move(p)), say(std::move(sy)), out(o) {}

int LobbyHearing::SoundsHeard(const LobbyPlay::Peer& peer) const {
    // ActiveSpawners takes no world, so the scope has to select this peer's before the sum over
    // all players in it.
    engine::WorldScope scope(*peer.world);
    int heard = 0;
    for (const auto& ref : PlayerSpawner::ActiveSpawners())
        if (ref)
            if (const auto* audio = ref->GetComponent<Network3DAudioPlayer>()) heard += audio->localPlayCount();
    return heard;
}

bool LobbyHearing::HearsThroughItsOwnCamera(const LobbyPlay::Peer& peer) const {
    engine::WorldScope scope(*peer.world);
    int enabled = 0;
    bool own = false;
    for (media::AudioListener* listener : peer.world->FindObjectsOfType<media::AudioListener>(true)) {
        if (!listener->enabled()) continue;
        ++enabled;
        const PlayerSpawner* player = listener->GetComponentInParent<PlayerSpawner>(true);
        // Holds the answer for the last enabled listener met, which is enough because the result
        // also demands that exactly one is enabled.
        own = player != nullptr && player->HasInputAuthority();
    }
    return enabled == 1 && own;
}

std::vector<int> LobbyHearing::HeardOnceQuiet(double atLeast) {
    auto heard = [&] {
        std::vector<int> counts;
        for (const LobbyPlay::Peer& peer : peers) counts.push_back(SoundsHeard(peer));
        return counts;
    };
    std::vector<int> last = heard();
    double waited = 0, quiet = 0;
    // Even with `atLeast` 0 this plays on for about a second, as quiet starts at nothing. At the
    // ten-second cap the latest counts are returned, still rising or not.
    while ((waited < atLeast || quiet < kQuietSeconds) && waited < kMostWaitSeconds) {
        sim.StepFrames(1, kFrame);
        waited += kFrame;
        std::vector<int> now = heard();
        // New sound on one phone restarts the quiet for all of them; about 60 unchanged frames in
        // a row end the wait.
        quiet = now == last ? quiet + kFrame : 0;
        last = std::move(now);
    }
    return last;
}

bool LobbyHearing::WhistleAndCheck() {
    const std::vector<int> steps = HeardOnceQuiet(0);
    for (std::size_t i = 0; i < peers.size(); ++i) say(i, "heard " + std::to_string(steps[i]) + " footsteps");
    for (const LobbyPlay::Peer& peer : peers) {
        engine::WorldScope scope(*peer.world);
        for (const auto& ref : PlayerSpawner::ActiveSpawners())
            if (ref && ref->HasInputAuthority()) ref->RequestWhistle();
    }
    const std::vector<int> all = HeardOnceQuiet(1);

    bool ok = true;
    const int whistles = static_cast<int>(peers.size());
    for (std::size_t i = 0; i < peers.size(); ++i) {
        // With three phones, 40 sounds before and 43 after make 3 whistles, the number wanted: a
        // phone must also hear its own player's.
        const int heard = all[i] - steps[i];
        const bool ownCamera = HearsThroughItsOwnCamera(peers[i]);
        say(i, "heard " + std::to_string(heard) + " whistles" +
                   (ownCamera ? ", through its own camera" : ", not through its own camera"));
        if (steps[i] != steps.front()) {
            out << "hideseek: " << peers[i].name << " heard " << steps[i] << " footsteps, " << peers.front().name
                << " " << steps.front() << ".\n";
            ok = false;
        }
        if (heard != whistles) {
            out << "hideseek: " << peers[i].name << " heard " << heard << " whistles of " << whistles << ".\n";
            ok = false;
        }
        if (!ownCamera) {
            out << "hideseek: " << peers[i].name << " does not hear through its own player's one listener.\n";
            ok = false;
        }
    }
    return ok;
}

}  // namespace hs
