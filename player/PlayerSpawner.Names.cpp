/*
 * Decides which name each player is shown under. SetMyName sends the owner's wish by RPC,
 * OnSetPlayerNameRequested checks it, and SetPlayerName stores it as RequestedPlayerName.
 * RecalculateDuplicatePlayerNames then derives PlayerName from the requests of all active players
 * and numbers those who asked for the same one. The request is kept apart from the result so that
 * the numbers can be worked out afresh.
 */
#include <algorithm>
#include <climits>
#include <utility>

#include "foundation/DisplayNameInputValidator.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkObject.h"
#include "player/PlayerSpawner.h"

namespace hs {

std::string PlayerSpawner::NormalizeRequestedPlayerName(const std::string* name) {
    // Names come from other players' phones: nothing invisible or
    // reordering (controls, bidi and zero-width characters) is kept, nor any
    // character the name panel would not let a player type.
    std::string trimmed =
        name ? Text::Trim(DisplayNameInputValidator::RemoveRefusedCharacters(Text::RemoveInvisibleControls(*name)))
             : std::string();
    // Tested after removal and trimming, because a name made up of refused characters and spaces
    // is empty only then. A null name ends here as well.
    if (trimmed.empty()) return DefaultPlayerName;
    return Text::Left(trimmed, MaxPlayerNameLength);
}

std::string PlayerSpawner::BuildNumberedPlayerName(const std::string& requestedName, int number) {
    const std::string suffix = " " + std::to_string(number);
    const std::size_t suffixLength = Text::Length(suffix);
    // The comparison keeps the unsigned subtraction from wrapping round. With a limit of 10, the
    // suffix \" 2\" leaves 8 characters, and \"Alexandria\" becomes \"Alexandr 2\".
    const std::size_t room = suffixLength >= MaxPlayerNameLength + 1 ? 0 : MaxPlayerNameLength - suffixLength;
    std::string name = requestedName;
    // The end is trimmed after the cut, since a cut just behind a space would leave two spaces
    // before the number.
    if (Text::Length(name) > room) name = Text::TrimEnd(Text::Left(name, room));
    if (Text::IsNullOrWhiteSpace(name)) name = DefaultPlayerName;
    return name + suffix;
}

void PlayerSpawner::SetMyName(const std::string& name) {
    // Returns quietly on peers that do not own the player, so Spawned can call it for any player
    // object.
    if (!IsNetworkObjectValid() || !HasInputAuthority()) return;
    RPC_SetPlayerName(net::NetworkString<32>(NormalizeRequestedPlayerName(name)));
}

void PlayerSpawner::SetPlayerName(const std::string& name) {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    // Only the wish is stored here; the recalculation writes the visible PlayerName, for this
    // player and for any who share the name.
    NetWrite().RequestedPlayerName = NormalizeRequestedPlayerName(name);
    RecalculateDuplicatePlayerNames();
}

// The host takes a name only from the object's owner, no faster than the
// limit, and normalises it again: the sender's normalising is not trusted.
void PlayerSpawner::OnSetPlayerNameRequested(const net::RpcInfo& info, const net::NetworkString<32>& name) {
    if (!IsNetworkObjectValid() || !HasStateAuthority()) return;
    // A call made locally has no remote sender to compare, so the source is checked only for
    // requests that came over the network.
    if (!info.IsInvokeLocal && info.Source != InputAuthority()) {
        Log::Warning("[PlayerSpawner] Ignored a name request for " + InputAuthority().ToString() + " from " +
                     info.Source.ToString() + ".");
        return;
    }
    if (!nameRequests.TryTake(world().time().unscaledTime)) {
        // The flag limits the log to one warning for a run of dropped requests; the next accepted
        // request clears it.
        if (!nameRequestsThrottled)
            Log::Warning("[PlayerSpawner] Name requests for " + InputAuthority().ToString() +
                         " come too fast; dropping them for now.");
        nameRequestsThrottled = true;
        return;
    }
    nameRequestsThrottled = false;
    SetPlayerName(name.Value());
}

std::string PlayerSpawner::GetSpectatingDisplayName() const {
    std::string name = PlayerName();
    return Text::IsNullOrWhiteSpace(name) ? std::string(DefaultPlayerName) : name;
}

void PlayerSpawner::RecalculateDuplicatePlayerNames() {
    auto& active = ActiveSpawners();
    std::vector<std::pair<std::string, std::vector<PlayerSpawner*>>> groups;
    for (std::size_t i = active.size(); i-- > 0;) {
        PlayerSpawner* spawner = active[i].Get();
        if (spawner == nullptr) {
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Where this peer has no state authority no group is formed and no name written, though
        // empty entries are still dropped.
        if (!spawner->IsNetworkObjectValid() || !spawner->HasStateAuthority()) continue;
        // Grouping goes by the requested name, not by PlayerName, so a number given earlier is not
        // taken for part of the name.
        const std::string requested = NormalizeRequestedPlayerName(spawner->Net().RequestedPlayerName.Value());
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return Text::EqualsIgnoreCase(g.first, requested); });
        if (group == groups.end()) {
            groups.emplace_back(requested, std::vector<PlayerSpawner*>{});
            group = groups.end() - 1;
        }
        group->second.push_back(spawner);
    }
    // Numbers follow the player id and not the list order: \"Anna\" with id 2 and \"anna\" with id
    // 5 become \"Anna 1\" and \"anna 2\". When one of them leaves, the other is alone in the group
    // and gets the plain name back.
    const auto order = [](const PlayerSpawner* s) {
        return s->Object() ? s->InputAuthority().PlayerId() : INT_MAX;
    };
    for (auto& [key, members] : groups) {
        std::stable_sort(members.begin(), members.end(),
                         [&](const PlayerSpawner* a, const PlayerSpawner* b) { return order(a) < order(b); });
        for (std::size_t i = 0; i < members.size(); ++i) {
            PlayerSpawner* member = members[i];
            const std::string requested = NormalizeRequestedPlayerName(member->Net().RequestedPlayerName.Value());
            member->NetWrite().PlayerName =
                members.size() == 1 ? requested : BuildNumberedPlayerName(requested, static_cast<int>(i) + 1);
        }
    }
}

}  // namespace hs
