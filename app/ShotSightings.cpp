/*
 * Turns the shot visuals played for one player into lines of text. Watch adds a listener to that
 * player's visuals component, and the listener hands each finished line to the caller's callback.
 */
#include "app/ShotSightings.h"

#include "platform/core/Format.h"
#include "platform/engine/Ref.h"
#include "player/NetworkShotVisuals.h"
#include "player/PlayerSpawner.h"

namespace hs {

namespace {
std::string Point(Vector3 p) { return Format("({0:F1}, {1:F1}, {2:F1})", p.x, p.y, p.z); }
}  // namespace

void ShotSightings::Watch(PlayerSpawner& shooter, std::function<void(const std::string&)> say) {
    auto* visuals = shooter.GetComponent<NetworkShotVisuals>();
    // A player without the component gets no listener, so say stays silent for it.
    if (visuals == nullptr) return;
    engine::Ref<PlayerSpawner> who(&shooter);
    visuals->onShotVisualPlayed.AddListener([who, say](NetworkShotVisuals::PlayedShot shot) {
        // Looked up at each shot rather than at Watch, with "?" once the reference no longer
        // holds.
        const std::string name = who ? who->PlayerName() : std::string("?");
        say("sees " + name + "'s shot: muzzle at " + Point(shot.start) +
            (shot.hasImpact ? ", impact at " + Point(shot.endPoint) : ", no impact, it flies to " + Point(shot.endPoint)));
    });
}

}  // namespace hs
