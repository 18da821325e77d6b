#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/UI_Button.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/media/Animator.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

// The main menu's panel that creates a room (name, maximum players, public
// or private) behind a rewarded ad, and joins a private room by its code
// behind an interstitial. A reward whose room was not created yet is kept
// in the preferences, so the next creation needs no ad.
class CreateRoomPanelHandler : public engine::Behaviour {
public:
    static constexpr std::string_view PendingRoomCreationRewardKey = "PendingRoomCreationReward";
    static constexpr int RoomNameCharacterLimit = 20;
    static constexpr std::string_view JoinErrorAnimatorState = "Error";

    engine::Ref<FusionRoomFlow> fusionRoomFlow;
    engine::Ref<ui::InputField> roomNameInput;
    engine::Ref<ui::InputField> defaultUserNameAsRoom;
    engine::Ref<ui::InputField> roomCodeInput;
    engine::Ref<ui::Label> currentRoomMaxPlayersText;
    engine::Ref<ui::Button> increaseMaxPlayersButton;
    engine::Ref<ui::Button> decreaseMaxPlayersButton;
    engine::Ref<ui::CanvasGroup> increaseMaxPlayersCanvasGroup;
    engine::Ref<ui::CanvasGroup> decreaseMaxPlayersCanvasGroup;
    float canvaGroupAlpha = 0.5f;
    int minPlayers = 2;
    int maxPlayersLimit = 16;
    int currentMaxPlayers = 2;
    bool isRoomPublic = true;
    engine::Ref<media::Animator> joinInputAnimation;
    engine::Ref<UI_Button> joinRoomByCodeButton;

    // Bound to the panel's controls.
    void Btn_CreateRoomFromUI();
    void JoinRoomByCode();
    void IncreaseMaxPlayers();
    void DecreaseMaxPlayers();
    void SetRoomPrivacy(bool isPublic) { isRoomPublic = isPublic; }
    void ConfigureInputFields();

    bool isCreatingRoom() const { return isCreatingRoom_; }
    bool isJoiningRoomByCode() const { return isJoiningRoomByCode_; }
    static bool HasPendingReward();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    using Self = engine::Ref<CreateRoomPanelHandler>;

    FusionRoomFlow* ResolveFacade();
    void RefreshPlayerCountControls();
    void RefreshSuggestedRoomName();
    void ShowFailure(std::string_view key);
    void CreateRoomNow(const std::string& roomName);
    void FailJoin(FusionRoomFlow* flow);
    static void OnRoomCreationRewardGranted(Self self, std::string roomName);
    static tasks::Task<void> CreateRoomRoutine(Self self, engine::Ref<FusionRoomFlow> flow, std::string roomName,
                                               int maxPlayers, bool isPublic);
    static tasks::Task<void> JoinRoomByCodeRoutine(Self self, std::string code);

    bool isCreatingRoom_ = false;
    bool isJoiningRoomByCode_ = false;
    engine::ListenerId localeListener_;
    bool listeningToLocale_ = false;
};

}  // namespace hs
