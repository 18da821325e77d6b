/*
 * Converts session data to and from SessionInfo and sends the host's changes through one path,
 * Write. The setters differ only in which part of the change they fill in; a part left empty stays
 * as it is.
 */
#include "platform/net/SessionInfo.h"

#include "platform/core/Log.h"

namespace hs::net {

std::string SessionProperty::ToString() const {
    // The type is lost in the text: the integer 12 and the string "12" read the same.
    if (IsInt()) return std::to_string(AsInt());
    if (IsBool()) return AsBool() ? "True" : "False";
    return AsString();
}

SessionInfo SessionInfo::FromData(const Data& data, SessionWriter* owner) {
    SessionInfo info;
    info.valid_ = true;
    info.name_ = data.Name;
    info.region_ = data.Region;
    info.playerCount_ = data.PlayerCount;
    info.maxPlayers_ = data.MaxPlayers;
    info.isOpen_ = data.IsOpen;
    info.isVisible_ = data.IsVisible;
    info.properties_ = data.Properties;
    // Not owned, so the writer has to outlive this object's use of it. With null, Write refuses
    // every change.
    info.owner_ = owner;
    return info;
}

SessionInfo::Data SessionInfo::ToData() const {
    return Data{name_, region_, playerCount_, maxPlayers_, isOpen_, isVisible_, properties_};
}

bool SessionInfo::Write(std::optional<bool> open, std::optional<bool> visible, const SessionProperties& changes) {
    if (!valid_ || owner_ == nullptr || !owner_->CanWriteSession()) {
        Log::Warning("[NetworkRunner] Refused a session change: only the host of a running session may change it.");
        return false;
    }
    // Merging into a copy leaves the session untouched if the writer refuses. With {a: 1, b: 2}
    // and the change {b: 3}, merged is {a: 1, b: 3}; keys are added or replaced, not removed.
    SessionProperties merged = properties_;
    for (const auto& [key, value] : changes) merged[key] = value;
    if (!owner_->WriteSession(open, visible, changes, merged)) return false;
    if (open) isOpen_ = *open;
    if (visible) isVisible_ = *visible;
    properties_ = std::move(merged);
    return true;
}

// The result is dropped here; a caller learns of a refusal by reading IsOpen() again.
void SessionInfo::IsOpen(bool open) { Write(open, std::nullopt, {}); }
void SessionInfo::IsVisible(bool visible) { Write(std::nullopt, visible, {}); }
bool SessionInfo::UpdateCustomProperties(const SessionProperties& changes) {
    return Write(std::nullopt, std::nullopt, changes);
}

}  // namespace hs::net
