#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"

namespace hs {

class GameplayManager;
class HuntersSelectorHandler;
class MapPlayerSpawnPoints;
class PlayerSpawner;
class WhiteBoardNetwork;

// Moves the room's players onto the match's map, on the host: the hiders
// first, each to a random spawn point, while the chosen hunters wait; then
// the hunters, who become hunters on arrival.
class MapPlayerMover final : public engine::Behaviour {
public:
    // A planned move holds Refs: a player who leaves before the teleport is
    // a skipped move.
    struct PendingPlayerMove {
        engine::Ref<net::NetworkObject> Player;
        engine::Ref<PlayerSpawner> Spawner;
        engine::Ref<engine::Transform> TargetPoint;
        bool SwitchToHunterAfterMove = false;
    };

    // A moved hider's hide message and music come this long after it lands (real time).
    static constexpr float HideMessageDelaySeconds = 7;

    engine::Ref<MapPlayerSpawnPoints> mapPlayerSpawnPoints;
    bool useSpawnPointRotation = true;
    engine::Ref<HuntersSelectorHandler> huntersSelectorHandler;
    engine::Ref<WhiteBoardNetwork> whiteBoardNetwork;
    engine::Ref<GameplayManager> gameplayManager;

    void MoveSelectedPlayersToTheMap();
    void MoveTheRestOfPlayers();
    void MoveAllPlayers();
    void MoveAllPlayersExcept(const std::vector<net::NetworkObject*>& except);
    void MoveOnlyThesePlayers(const std::vector<net::NetworkObject*>& players, bool switchToHunter = false);
    void MoveFirstPlayers(int count);
    void ResetRuntimeState();

    const std::vector<engine::Ref<net::NetworkObject>>& Hunters() const { return hunters; }

private:
    bool CanMovePlayers();
    GameplayManager* Gameplay();
    HuntersSelectorHandler* Selector();
    WhiteBoardNetwork* Board();
    std::vector<net::NetworkObject*> GameplayPlayers() const;
    void RefreshSpectatingMarkers(const std::vector<net::NetworkObject*>& players);
    void MovePlayers(const std::vector<net::NetworkObject*>& players, bool switchToHunter);
    engine::Coroutine MoveRoutine(std::vector<PendingPlayerMove> moves, float preTeleportDelay);
    void TeleportPlanned(const std::vector<PendingPlayerMove>& moves);
    void ScheduleHideMessage(GameplayManager& gameplay, net::NetworkObject& player);

    std::vector<engine::Ref<net::NetworkObject>> hunters;
    bool huntersKnown = false;
};

}  // namespace hs
