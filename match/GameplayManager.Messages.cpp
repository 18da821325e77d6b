/*
 * Sends presentation messages from the host and plays them on the receiving peer. A send first
 * cleans its text, key or name, then turns a player object into the PlayerRef that holds its input
 * authority, and sends an RPC to that ref. The role variants collect their refs through
 * TargetsOfRole, and the variants for both roles run a Hider pass followed by a Hunter pass. The
 * Local methods are the receiving end: they hand the values to ToastManager, AudioManager or
 * FusionRoomFlow, and do nothing when that singleton is absent.
 */
#include "match/GameplayManager.h"

#include <algorithm>
#include <cmath>

#include "foundation/ToastManager.h"
#include "match/MatchPlayers.h"
#include "platform/core/Text.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/ui/RichText.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"

// Messages, music and sounds the host sends to one player or to every alive
// player of a role: one targeted message per recipient.

namespace hs {

namespace {

// Shared default of the loading sends: used by the plain call, by a key that fails NormalizeKey
// and by a blank message.
constexpr const char* LoadingMapKey = "Loading_LoadingMap";

}  // namespace

// --- Content rules.

std::optional<std::string> GameplayManager::NormalizeMessage(const std::string& message) {
    // Blank text gives nullopt, which the senders of plain messages take as nothing to send.
    // Trimming comes before the cut, so leading spaces do not use up the length limit.
    if (Text::IsNullOrWhiteSpace(message)) return std::nullopt;
    return Text::Cut(Text::Trim(message), GameplayMessageMaxLength);
}

std::optional<std::string> GameplayManager::NormalizeKey(const std::string& key) {
    if (Text::IsNullOrWhiteSpace(key)) return std::nullopt;
    // The length is measured after trimming, so a key that is too long only because of its padding
    // still passes.
    std::string trimmed = Text::Trim(key);
    // A key is never cut: a cut key would name another text.
    if (Text::Length(trimmed) > static_cast<std::size_t>(GameplayLocalizationKeyMaxLength)) return std::nullopt;
    return trimmed;
}

std::string GameplayManager::NormalizeToastName(const std::string& name) {
    // Unlike a message or a key, a name has no empty result: a blank one becomes the fallback, so
    // the found toast can fill both of its places.
    if (Text::IsNullOrWhiteSpace(name)) return FallbackPlayerName;
    return Text::Cut(Text::Trim(name), GameplayToastNameMaxLength);
}

// --- Recipients.

bool GameplayManager::TryGetTarget(net::NetworkObject* player, net::PlayerRef& target) const {
    // This is the host check for the single-player sends, which make none of their own. A player
    // object without input authority gives a None ref and false, so nothing is addressed to
    // nobody.
    if (!IsHost() || Runner() == nullptr || player == nullptr) return false;
    target = player->InputAuthority();
    return !target.IsNone();
}

std::vector<net::PlayerRef> GameplayManager::TargetsOfRole(PlayerEnsemble role) const {
    std::vector<net::PlayerRef> out;
    // One variable serves the whole loop: TryGetTarget stands last in the condition, so the ref
    // that gets pushed was written for the same object. Off the host TryGetTarget fails for each
    // object and the list comes back empty.
    net::PlayerRef target;
    for (net::NetworkObject* object : MatchPlayers::GameplayObjects()) {
        PlayerSpawner* p = MatchPlayers::SpawnerOf(object);
        // The role alone is not enough: a player who is no longer Alive is left out whatever role
        // is still set on it.
        if (p && p->NetworkedLifeState() == PlayerLifeState::Alive && p->NetworkedPlayerState() == role &&
            TryGetTarget(object, target))
            out.push_back(target);
    }
    return out;
}

// --- One player.

void GameplayManager::ShowMessageFor(net::NetworkObject* player, const std::string& message) {
    net::PlayerRef target;
    auto text = NormalizeMessage(message);
    // The text is tested first, so a blank message ends here without a recipient being looked up.
    if (text && TryGetTarget(player, target)) RPC_ShowMessage(target, net::NetworkString<64>(*text));
}

void GameplayManager::ShowLocalizedMessageFor(net::NetworkObject* player, const std::string& key) {
    net::PlayerRef target;
    auto k = NormalizeKey(key);
    // A blank or overlong key sends nothing at all, whereas the map-move loading variant replaces
    // such a key with a default.
    if (k && TryGetTarget(player, target)) RPC_ShowLocalizedMessage(target, net::NetworkString<32>(*k));
}

void GameplayManager::PlayMusicFor(net::NetworkObject* player, AudioManager::Musics music, bool play) {
    net::PlayerRef target;
    // The enum travels as a plain int; PlayMusicLocal checks its range before casting it back.
    if (TryGetTarget(player, target)) RPC_PlayMusicFor(target, static_cast<int>(music), net::NetworkBool(play));
}

void GameplayManager::ShowMapMoveLoadingFor(net::NetworkObject* player) {
    ShowLocalizedMapMoveLoadingFor(player, LoadingMapKey);
}

void GameplayManager::ShowLocalizedMapMoveLoadingFor(net::NetworkObject* player, const std::string& key) {
    net::PlayerRef target;
    auto k = NormalizeKey(key);
    // The loading screen is sent even with an unusable key, because the recipient needs something
    // to cover the move; the default key takes its place.
    if (TryGetTarget(player, target))
        RPC_ShowLocalizedMapMoveLoading(target, net::NetworkString<64>(k ? *k : std::string(LoadingMapKey)));
}

void GameplayManager::ShowMapMoveLoadingFor(net::NetworkObject* player, const std::string& message) {
    net::PlayerRef target;
    // The recipient is settled first, so the text lookup below runs only on the host and only when
    // there is someone to send to.
    if (!TryGetTarget(player, target)) return;
    // A blank message becomes the host's own text of the loading key.
    auto text = NormalizeMessage(message);
    RPC_ShowMapMoveLoading(target, net::NetworkString<64>(text ? *text : GameText::Get(LoadingMapKey)));
}

void GameplayManager::HideMapMoveLoadingFor(net::NetworkObject* player, float delaySeconds) {
    net::PlayerRef target;
    // A negative delay becomes 0 before it is sent. There is no upper limit at this point;
    // HideLoadingLocal applies the limit of ten seconds on arrival.
    if (TryGetTarget(player, target)) RPC_HideMapMoveLoading(target, std::max(0.0f, delaySeconds));
}

// --- Every alive player of a role.

void GameplayManager::ShowMessageToRole(PlayerEnsemble role, const std::string& message) {
    // Normalized once for the whole role, so the recipients get the same text, and a blank message
    // returns before the player list is walked.
    auto text = NormalizeMessage(message);
    if (!IsHost() || !text) return;
    for (net::PlayerRef target : TargetsOfRole(role)) RPC_ShowRoleMessage(target, net::NetworkString<64>(*text));
}

void GameplayManager::ShowLocalizedMessageToRole(PlayerEnsemble role, const std::string& key) {
    auto k = NormalizeKey(key);
    if (!IsHost() || !k) return;
    for (net::PlayerRef target : TargetsOfRole(role)) RPC_ShowLocalizedMessage(target, net::NetworkString<32>(*k));
}

void GameplayManager::ShowShowGameplayToastToRole(PlayerEnsemble role, const std::string& message) {
    auto text = NormalizeMessage(message);
    if (!IsHost() || !text) return;
    for (net::PlayerRef target : TargetsOfRole(role)) RPC_ShowGamePlayMessage(target, net::NetworkString<64>(*text));
}

void GameplayManager::ShowPlayerFoundToastToRole(PlayerEnsemble role, const std::string& hunterName,
                                                 const std::string& hiderName) {
    // The names cannot cancel this send, since NormalizeToastName replaces blank ones; the host
    // check merely saves the work on other peers.
    if (!IsHost()) return;
    const std::string hunter = NormalizeToastName(hunterName);
    const std::string hider = NormalizeToastName(hiderName);
    for (net::PlayerRef target : TargetsOfRole(role))
        RPC_ShowPlayerFoundToast(target, net::NetworkString<32>(hunter), net::NetworkString<32>(hider));
}

void GameplayManager::PlayMusicToRole(PlayerEnsemble role, AudioManager::Musics music, bool play) {
    // No host check is needed here: off the host TargetsOfRole returns an empty list and the loop
    // sends nothing.
    for (net::PlayerRef target : TargetsOfRole(role))
        RPC_PlayMusicFor(target, static_cast<int>(music), net::NetworkBool(play));
}

void GameplayManager::PlaySoundToRole(PlayerEnsemble role, AudioManager::UISounds sound) {
    for (net::PlayerRef target : TargetsOfRole(role)) RPC_PlaySoundFor(target, static_cast<int>(sound));
}

void GameplayManager::ShowMessageToAll(const std::string& message) {
    // Reaches alive hiders and then alive hunters. Spectators are in neither pass, so "all" means
    // the players still in the match.
    ShowMessageToRole(PlayerEnsemble::Hider, message);
    ShowMessageToRole(PlayerEnsemble::Hunter, message);
}

void GameplayManager::ShowLocalizedMessageToAll(const std::string& key) {
    ShowLocalizedMessageToRole(PlayerEnsemble::Hider, key);
    ShowLocalizedMessageToRole(PlayerEnsemble::Hunter, key);
}

void GameplayManager::ShowGameplayToastToAll(const std::string& message) {
    ShowShowGameplayToastToRole(PlayerEnsemble::Hider, message);
    ShowShowGameplayToastToRole(PlayerEnsemble::Hunter, message);
}

void GameplayManager::ShowPlayerFoundToastToAll(const std::string& hunterName, const std::string& hiderName) {
    ShowPlayerFoundToastToRole(PlayerEnsemble::Hider, hunterName, hiderName);
    ShowPlayerFoundToastToRole(PlayerEnsemble::Hunter, hunterName, hiderName);
}

// --- On the recipient.

void GameplayManager::ShowMessageLocal(const std::string& message) {
    if (ToastManager* toasts = ToastManager::Instance()) toasts->ShowMessage(message);
}

void GameplayManager::ShowGameplayToastLocal(const std::string& message) {
    if (ToastManager* toasts = ToastManager::Instance()) toasts->ShowGameplayToast(message);
}

// Names come from players: shown as written, never read as markup.
void GameplayManager::ShowPlayerFoundToastLocal(const std::string& hunterName, const std::string& hiderName) {
    // The RPC carries just the two names; the sentence around them is put together here, on the
    // peer that shows it.
    ShowGameplayToastLocal(
        GameText::Get("Gameplay_PlayerFound", ui::RichText::Escape(hunterName), ui::RichText::Escape(hiderName)));
}

void GameplayManager::PlayMusicLocal(int music, bool play) {
    // The number came over the wire, so it is checked before the cast. LoseMusic is the upper
    // bound: a track placed after it in the enum would be refused until this bound is moved. Zero
    // is accepted as a track.
    if (music < 0 || music > static_cast<int>(AudioManager::Musics::LoseMusic)) return;
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    const auto track = static_cast<AudioManager::Musics>(music);
    if (play)
        audio->PlayMusic(track);
    else
        audio->StopMusic(track);
}

void GameplayManager::PlaySoundLocal(int sound) {
    // The same check as for music, with two differences: zero is refused here, and Tack is the
    // bound that has to move when a sound is added after it.
    if (sound <= 0 || sound > static_cast<int>(AudioManager::UISounds::Tack)) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayUISound(static_cast<AudioManager::UISounds>(sound));
}

void GameplayManager::ShowLoadingLocal(const std::string& message) {
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->ShowLoading(message);
}

void GameplayManager::HideLoadingLocal(float delaySeconds) {
    // A delay from the wire that is not a number hides at once.
    const float delay = std::isfinite(delaySeconds) ? std::clamp(delaySeconds, 0.0f, 10.0f) : 0.0f;
    // The delay now lies between 0 and 10 seconds: 25 has become 10, -3 has become 0, and infinity
    // has become 0 because it is not finite.
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->HideLoading(delay);
}

}  // namespace hs
