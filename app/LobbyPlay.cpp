#include "app/LobbyPlay.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "platform/core/Quaternion.h"

#include "app/CameraView.h"
#include "app/ScriptedPlayer.h"
#include "platform/engine/GameObject.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "scenes/LobbyGeometry.h"

namespace hs {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kReportEvery = 2.0;
// Once everyone stands still, a client shows the host's pose within this.
constexpr float kAgreement = 0.05f;
// The longest the play waits for a hider still going to the wall, in
// multiples of the time asked for.
constexpr double kMostPlayTimes = 3;

// One place on a wall per player: the climbing wall (clear of the low
// ceiling), then the south, east and west walls, away from the step, the
// slope and the crawl space. Each is a point on the wall's face and the yaw
// that faces the wall.
struct WallSpot {
    Vector3 face;
    float yaw;
};
const WallSpot kWallSpots[] = {
    {{-3.4f, 0, LobbyGeometry::ClimbWallFaceZ}, 0},  {{3.4f, 0, LobbyGeometry::ClimbWallFaceZ}, 0},
    {{-2.6f, 0, LobbyGeometry::ClimbWallFaceZ}, 0},  {{2.6f, 0, LobbyGeometry::ClimbWallFaceZ}, 0},
    {{-8, 0, -LobbyGeometry::FloorHalfSize}, 180},   {{-4, 0, -LobbyGeometry::FloorHalfSize}, 180},
    {{0, 0, -LobbyGeometry::FloorHalfSize}, 180},    {{4, 0, -LobbyGeometry::FloorHalfSize}, 180},
    {{8, 0, -LobbyGeometry::FloorHalfSize}, 180},    {{LobbyGeometry::FloorHalfSize, 0, -8}, 90},
    {{LobbyGeometry::FloorHalfSize, 0, -4}, 90},     {{LobbyGeometry::FloorHalfSize, 0, 0}, 90},
    {{-LobbyGeometry::FloorHalfSize, 0, -8}, -90},   {{-LobbyGeometry::FloorHalfSize, 0, -4}, -90},
    {{-LobbyGeometry::FloorHalfSize, 0, 4}, -90},    {{-LobbyGeometry::FloorHalfSize, 0, 8}, -90},
};

ScriptedPlayer::Settings SettingsFor(std::size_t index, std::uint64_t seed) {
    const WallSpot& spot = kWallSpots[index % std::size(kWallSpots)];
    const Vector3 toWall = Quaternion::AngleAxis(spot.yaw, Vector3::up) * Vector3::forward;
    ScriptedPlayer::Settings s;
    s.seed = seed * 1000003u + index;
    s.clingSpot = spot.face - toWall * 0.45f;
    s.clingApproach = spot.face - toWall * 4.0f;
    s.clingYaw = spot.yaw;
    s.firstClingAfter = 1.5f + 0.5f * static_cast<float>(index % 4);
    return s;
}

std::string Position(Vector3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

}  // namespace

LobbyPlay::LobbyPlay(engine::testing::Sim& s, std::vector<Peer> p, std::uint64_t sd, Say sy, std::ostream& o)
    : sim(s), peers(std::move(p)), seed(sd), say(std::move(sy)), out(o) {}

std::string LobbyPlay::Describe(const PlayerSpawner& player) {
    ThirdPersonController* c = player.GetController(player.GetEnsemble());
    std::string doing = "standing";
    if (c == nullptr) doing = "without a character";
    else if (c->MovementState() == ThirdPersonController::State::Attached) doing = "clinging";
    else if (c->IsAirborne()) doing = "in the air";
    else if (c->IsCrouching()) doing = "crouching";
    else if (c->IsSprinting()) doing = "sprinting";
    else if (c->GetHorizontalMove().sqrMagnitude() > 0.01f) doing = "walking";
    std::string role = player.GetEnsemble() == PlayerEnsemble::Hunter ? " (hunter)" : "";
    return player.PlayerName() + role + " at " + Position(player.transform()->position()) + " " + doing;
}

void LobbyPlay::Report() {
    for (std::size_t i = 0; i < peers.size(); ++i) {
        engine::WorldScope scope(*peers[i].world);
        std::string line;
        for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
            if (!ref || !ref->IsNetworkObjectValid()) continue;
            line += (line.empty() ? "sees " : "; ") + Describe(*ref);
        }
        say(i, line);
        say(i, CameraView::Describe());
    }
}

bool LobbyPlay::Run(double seconds) {
    std::vector<engine::Ref<ScriptedPlayer>> players;
    for (std::size_t i = 0; i < peers.size(); ++i)
        players.emplace_back(ScriptedPlayer::AddTo(*peers[i].world, SettingsFor(i, seed)));
    std::vector<int> clings(peers.size(), 0);
    const double start = sim.clock().NowSeconds();
    double nextReport = start;
    // Play goes on past `seconds` while a hider is still on its way to the
    // wall, as friends wait for the last one, but not for ever: on a slow
    // link the way takes longer, and a hider that gets nowhere still fails.
    auto stillNeeded = [&] {
        for (std::size_t i = 0; i < peers.size(); ++i) {
            engine::WorldScope scope(*peers[i].world);
            const PlayerSpawner* me = ScriptedPlayer::LocalPlayer();
            if (clings[i] == 0 && me && me->GetEnsemble() == PlayerEnsemble::Hider) return true;
        }
        return false;
    };
    while (sim.clock().NowSeconds() - start < seconds ||
           (sim.clock().NowSeconds() - start < seconds * kMostPlayTimes && stillNeeded())) {
        for (std::size_t i = 0; i < peers.size(); ++i)
            if (ScriptedPlayer* p = players[i].Get()) {
                engine::WorldScope scope(*peers[i].world);
                CameraView::Follow(p->GetLocalCameraAim());
            }
        sim.StepFrames(1, kFrame);
        for (std::size_t i = 0; i < peers.size(); ++i) {
            ScriptedPlayer* p = players[i].Get();
            if (p && p->Clings() > clings[i]) {
                clings[i] = p->Clings();
                say(i, "clings to the wall");
            }
        }
        if (sim.clock().NowSeconds() >= nextReport) {
            Report();
            nextReport += kReportEvery;
        }
    }
    for (std::size_t i = 0; i < peers.size(); ++i) {
        engine::WorldScope scope(*peers[i].world);
        if (ScriptedPlayer* p = players[i].Get()) engine::Destroy(p->gameObject());
    }
    // Hands off: characters come to rest, clients catch up; on a slow link
    // that takes a while longer (a last jump still landing), so the phones
    // get up to ten more seconds to agree with the host.
    sim.StepFrames(90, kFrame);
    for (int frame = 0; frame < 600; ++frame) {
        std::ostringstream unseen;
        if (Check(unseen)) break;
        sim.StepFrames(1, kFrame);
    }
    Report();

    bool ok = Check(out);
    for (std::size_t i = 0; i < peers.size(); ++i) {
        if (clings[i] > 0) continue;
        engine::WorldScope scope(*peers[i].world);
        PlayerSpawner* me = ScriptedPlayer::LocalPlayer();
        if (me && me->GetEnsemble() == PlayerEnsemble::Hider) {
            out << "hideseek: " << peers[i].name << "'s hider never clung to the wall.\n";
            ok = false;
        }
    }
    return ok;
}

bool LobbyPlay::Check(std::ostream& to) {
    struct Seen {
        std::string name;
        Vector3 at;
    };
    auto seenBy = [](const Peer& peer) {
        engine::WorldScope scope(*peer.world);
        std::vector<std::pair<int, Seen>> seen;
        for (const auto& ref : PlayerSpawner::ActiveSpawners())
            if (ref && ref->IsNetworkObjectValid())
                seen.push_back({ref->InputAuthority().RawEncoded, {ref->PlayerName(), ref->transform()->position()}});
        return seen;
    };
    const auto onHost = seenBy(peers.front());
    bool ok = true;
    for (const Peer& peer : peers) {
        if (auto problem = [&] { engine::WorldScope scope(*peer.world); return CameraView::Problem(); }()) {
            to << "hideseek: " << peer.name << " " << *problem << ".\n";
            ok = false;
        }
        const auto seen = seenBy(peer);
        if (seen.size() != onHost.size()) {
            to << "hideseek: " << peer.name << " sees " << seen.size() << " players, the host " << onHost.size() << ".\n";
            ok = false;
        }
        for (const auto& [player, what] : seen) {
            if (!LobbyGeometry::Contains(what.at)) {
                to << "hideseek: " << peer.name << " sees " << what.name << " outside the lobby at "
                    << Position(what.at) << ".\n";
                ok = false;
            }
            for (const auto& [hostPlayer, truth] : onHost)
                if (hostPlayer == player && Vector3::Distance(truth.at, what.at) > kAgreement) {
                    to << "hideseek: " << peer.name << " sees " << what.name << " at " << Position(what.at)
                        << ", the host at " << Position(truth.at) << ".\n";
                    ok = false;
                }
        }
    }
    return ok;
}

}  // namespace hs
