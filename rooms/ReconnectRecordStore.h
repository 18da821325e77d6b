#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/PlayerPrefs.h"
#include "rooms/ReconnectRecord.h"

namespace hs {

// Keeps the reconnect record in the preferences as JSON: moves a record of
// the older key to the current one, drops damaged text, and saves at once
// so the record survives an abrupt end of the app.
class ReconnectRecordStore {
public:
    static constexpr int CurrentVersion = 2;
    static constexpr std::string_view PlayerPrefsKey = "Fusion.ReconnectRecord.v2";
    static constexpr std::string_view LegacyPlayerPrefsKey = "Fusion.ReconnectRecord.v1";

    explicit ReconnectRecordStore(engine::PlayerPrefs& prefs) : prefs_(&prefs) {}

    // The stored record, upgraded (and written back when it came from the
    // older key or needed the upgrade). Damaged JSON clears both keys; a
    // record without a usable resume id is ignored and left as it is. The
    // time window is the caller's.
    std::optional<ReconnectRecord> Load();
    // Nothing clears.
    void Persist(std::optional<ReconnectRecord> record);
    void Clear();

private:
    engine::PlayerPrefs* prefs_;
};

}  // namespace hs
