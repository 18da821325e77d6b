#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rooms/ReconnectTokenCodec.h"

namespace hs {

struct ReconnectRecordParse;

// What a peer keeps about the room it is in, so that it can come back into
// it after a lost connection or an app restart. The fields are the JSON keys.
class ReconnectRecord {
public:
    std::int32_t Version = 0;
    std::string SessionName;
    std::string Region;
    std::int32_t JoinMode = 0;
    std::string ResumeId;
    std::int64_t PlayerUniqueId = 0;
    std::int64_t LastConnectedUnixSeconds = 0;
    bool WasHost = false;
    bool ClientReconnectInProgress = false;

    // The low 8 bits of JoinMode (a C++ member cannot share the type's name).
    hs::RoomJoinMode GetRoomJoinMode() const { return static_cast<hs::RoomJoinMode>(JoinMode & 0xFF); }

    // A named room, a resume id that parses, a player id, a known join mode,
    // and last seen at most `graceSeconds` ago (and not in the future).
    bool IsValidForResume(std::int64_t nowUnixSeconds, std::int32_t graceSeconds) const;
    // Derives the player id from the resume id when it is missing; always
    // sets the current version.
    void UpgradeIdentityIfNeeded();

    // One JSON object with exactly the nine keys, in their order.
    std::string ToJson() const;

    // Missing keys keep their defaults and unknown keys are ignored; a
    // value of the wrong type or out of its field's range is Invalid, like
    // broken JSON. `null` parses to Nothing. Never throws.
    static ReconnectRecordParse FromJson(std::string_view text);

    friend bool operator==(const ReconnectRecord&, const ReconnectRecord&) = default;
};

struct ReconnectRecordParse {
    enum class Status { Parsed, Nothing, Invalid };
    Status status = Status::Invalid;
    std::optional<ReconnectRecord> record;
};

}  // namespace hs
