#pragma once

#include <array>
#include <map>
#include <set>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"

namespace hs::physics {
class Collider;
class SphereCollider;
}  // namespace hs::physics

namespace hs {

class GameplayManager;
class PlayerSpawner;
class WhiteBoardNetwork;

// The lobby's volunteer zone and the match's hunter selection: the host
// keeps, tick by tick until a match's pick, who stands in the zone in the
// order they entered; the selection takes volunteers first, then players
// drawn at random, always leaving at least one hider.
class HuntersSelectorHandler final : public net::NetworkBehaviour {
public:
    static constexpr int OverlapBufferSize = 64;

    engine::Ref<physics::SphereCollider> sphereCollider;
    int playerLayerMask = ~0;

    static int CalculateTargetHunterCount(int requestedHunters, int lobbyPlayerCount);

    // In entry order; empty off the host.
    std::vector<PlayerSpawner*> GetPlayersInsideHostOnly() const;
    bool IsPlayerInsideHostOnly(const PlayerSpawner* player) const;
    void ClearPlayersInsideHostOnly();
    std::vector<PlayerSpawner*> GetSelectedHuntersHostOnly(WhiteBoardNetwork* board);
    std::vector<net::NetworkObject*> GetSelectedHunterNetworkObjectsHostOnly(WhiteBoardNetwork* board);
    // The scan the host runs every tick up to the pick; public for the
    // selection's callers.
    void ScanZoneHostOnly();

    // Forward Fisher-Yates on the World's random generator.
    template <typename T>
    static void ShuffleList(std::vector<T>& list);

protected:
    void Awake() override;
    void FixedUpdateNetwork() override;

private:
    bool IsHost() const;
    bool InMatch();
    static net::NetworkObject* ObjectOf(const PlayerSpawner* player);
    static int RandomRange(int minInclusive, int maxExclusive);

    // Each entry keeps the id it was listed under, so that one whose object
    // is gone leaves the map too.
    struct Entry {
        net::NetworkId id = 0;
        engine::Ref<PlayerSpawner> player;
    };
    std::vector<Entry> playersInside;
    std::map<net::NetworkId, engine::Ref<PlayerSpawner>> playersInsideById;
    std::set<net::NetworkId> detectedThisTick;
    std::array<physics::Collider*, OverlapBufferSize> overlapResults{};
    engine::Ref<GameplayManager> gameplayManager;
    bool huntersPicked = false;  // this match's, so the zone needs no scans
};

template <typename T>
void HuntersSelectorHandler::ShuffleList(std::vector<T>& list) {
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        const int j = RandomRange(i, n);
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    }
}

}  // namespace hs
