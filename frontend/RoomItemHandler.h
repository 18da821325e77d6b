#pragma once

#include <string>

#include "foundation/GameTypes.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/RoomEntryAvailability.h"

namespace hs {

// One room of the public room list: its name (scrolling when too long for
// the row), players, state, and a join or spectate button chosen by the
// room's entry rules. The row performs the join itself.
class RoomItemHandler : public engine::Behaviour {
public:
    engine::Ref<ui::Label> roomNameText;
    engine::Ref<ui::Label> currentPlayersText;
    engine::Ref<ui::Label> currentRommStatusText;
    float roomNameScrollSpeed = 40;
    float roomNameStartDelay = 1;
    float roomNameEndDelay = 1;
    float roomNameScrollGap = 40;
    engine::Ref<ui::Button> joinButton;
    engine::Ref<engine::GameObject> _join;
    engine::Ref<engine::GameObject> _spectate;
    // The list that made this row. A list update replaces every row, also
    // while a tapped row's ad plays; the join then goes on as long as the
    // list lives.
    engine::Ref<engine::Behaviour> roomList;

    void Setup(const std::string& name, int players, int max, GameState state, RoomEntryAvailability entry);
    void Setup(const std::string& name, int players, int max, GameState state, bool canEnter);
    void JoinRoom();

    // The listed session's name (the label shows it without invisible characters).
    const std::string& roomName() const { return roomName_; }
    int currentPlayers() const { return currentPlayers_; }
    int maxPlayers() const { return maxPlayers_; }
    GameState gameState() const { return gameState_; }
    const RoomEntryAvailability& availability() const { return availability_; }
    bool canJoin() const { return canJoin_; }
    bool isJoinPending() const { return isJoinPending_; }
    // How far the name is scrolled now.
    float marqueeOffset() const { return marqueeOffset_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    using Self = engine::Ref<RoomItemHandler>;

    void RefreshStatusText();
    void RefreshButton();
    void RestartMarquee();
    void StopMarquee();
    void ResetNameMargins();
    engine::Coroutine RoomNameMarquee();
    struct PendingJoin {
        Self row;
        engine::Ref<engine::Behaviour> list;
        bool asSpectator = false;
        std::string name;
        bool Wanted() const { return row || list; }
    };
    static void ContinueJoin(PendingJoin join);
    static tasks::Task<void> JoinRoutine(PendingJoin join, engine::Ref<FusionRoomFlow> flow);
    static void ShowRefusal(const std::string& text);

    std::string roomName_;
    int currentPlayers_ = 0;
    int maxPlayers_ = 0;
    GameState gameState_ = GameState::Lobby;
    RoomEntryAvailability availability_;
    bool canJoin_ = false;
    bool hasSetup_ = false;
    bool isJoinPending_ = false;
    engine::CoroutineHandle roomNameMarqueeRoutine_;
    ui::TextMargins roomNameDefaultMargin_;
    bool hasRoomNameDefaultMargin_ = false;
    float marqueeOffset_ = 0;
    engine::ListenerId clickListener_;
    bool clickAdded_ = false;
    engine::ListenerId localeListener_;
    bool listeningToLocale_ = false;
};

}  // namespace hs
