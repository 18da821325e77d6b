/*
 * Loads, writes and removes the one stored reconnect record. Both writing and clearing delete the
 * older key, so once either has run only the current key can hold a record.
 */
#include "rooms/ReconnectRecordStore.h"

#include <string>

#include "platform/core/Text.h"

namespace hs {

std::optional<ReconnectRecord> ReconnectRecordStore::Load() {
    std::string text = prefs_->GetString(PlayerPrefsKey);
    bool fromLegacyKey = false;
    if (Text::IsNullOrWhiteSpace(text)) {
        text = prefs_->GetString(LegacyPlayerPrefsKey);
        fromLegacyKey = !Text::IsNullOrWhiteSpace(text);
    }
    if (Text::IsNullOrWhiteSpace(text)) return std::nullopt;

    ReconnectRecordParse parsed = ReconnectRecord::FromJson(text);
    if (parsed.status == ReconnectRecordParse::Status::Invalid) {
        Clear();
        return std::nullopt;
    }
    // A stored null is no damage: it reads as no record, and the keys are left alone.
    if (parsed.status == ReconnectRecordParse::Status::Nothing) return std::nullopt;
    ReconnectRecord record = std::move(*parsed.record);
    if (!ReconnectTokenCodec::IsValidResumeId(record.ResumeId)) return std::nullopt;

    // Must be worked out before the upgrade, which overwrites the version and may fill in the
    // player id.
    const bool needsUpgrade = record.Version != CurrentVersion || record.PlayerUniqueId == 0;
    record.UpgradeIdentityIfNeeded();
    if (fromLegacyKey || needsUpgrade) Persist(record);
    return record;
}

void ReconnectRecordStore::Persist(std::optional<ReconnectRecord> record) {
    if (!record) {
        Clear();
        return;
    }
    // Applied to records from any caller, so the text written carries the current version whatever
    // the record held.
    record->UpgradeIdentityIfNeeded();
    prefs_->SetString(PlayerPrefsKey, record->ToJson());
    prefs_->DeleteKey(LegacyPlayerPrefsKey);
    prefs_->Save();
}

void ReconnectRecordStore::Clear() {
    prefs_->DeleteKey(PlayerPrefsKey);
    prefs_->DeleteKey(LegacyPlayerPrefsKey);
    prefs_->Save();
}

}  // namespace hs
