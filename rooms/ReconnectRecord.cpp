/*
 * Turns the reconnect record into JSON text and back, and judges whether a record may still be
 * used to resume. Reading goes key by key through small helpers that separate an absent value,
 * which keeps the field's default, from a wrong one, which rejects the whole text. Resume ids and
 * join modes are checked by the token codec, so record and connection token follow the same rules.
 */
#include "rooms/ReconnectRecord.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Text.h"
#include "rooms/ReconnectRecordStore.h"

namespace hs {

namespace {

using Json = nlohmann::json;

// Reads one key into `field`; false when the value has the wrong type or
// does not fit the field.
template <class Int>
bool ReadInteger(const Json& object, const char* key, Int& field) {
    // An absent key and an explicit null both count as success and leave the field untouched.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    // The parser stores non-negative integers as unsigned, so they are compared as such before any
    // narrowing. For a 32-bit field 2147483647 is accepted and 2147483648 is refused instead of
    // wrapping to a negative number.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
        field = static_cast<Int>(value);
        return true;
    }
    // Negative integers pass on to the signed range check; a number written with a fraction, such
    // as 2.0, is refused here.
    if (!it->is_number_integer()) return false;
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) return false;
    field = static_cast<Int>(value);
    return true;
}

bool ReadString(const Json& object, const char* key, std::string& field) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    field = it->get<std::string>();
    return true;
}

bool ReadBool(const Json& object, const char* key, bool& field) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_boolean()) return false;
    field = it->get<bool>();
    return true;
}

}  // namespace

bool ReconnectRecord::IsValidForResume(std::int64_t nowUnixSeconds, std::int32_t graceSeconds) const {
    if (Text::IsNullOrWhiteSpace(SessionName)) return false;
    if (!ReconnectTokenCodec::IsValidResumeId(ResumeId)) return false;
    if (PlayerUniqueId == 0) return false;
    if (!ReconnectTokenCodec::IsSupportedJoinMode(GetRoomJoinMode())) return false;
    // Runs before the subtraction below, which therefore cannot be negative or overflow.
    if (LastConnectedUnixSeconds < 1 || LastConnectedUnixSeconds > nowUnixSeconds) return false;
    // The limit is inclusive: with a grace of 60 and a last contact at 1000, the record holds at
    // 1060 and has lapsed at 1061.
    return nowUnixSeconds - LastConnectedUnixSeconds <= graceSeconds;
}

void ReconnectRecord::UpgradeIdentityIfNeeded() {
    // The id is tested first because CreatePlayerUniqueId throws on a malformed one; such a record
    // keeps the player id 0 and so stays invalid for a resume.
    if (PlayerUniqueId == 0 && ReconnectTokenCodec::IsValidResumeId(ResumeId))
        PlayerUniqueId = ReconnectTokenCodec::CreatePlayerUniqueId(ResumeId);
    Version = ReconnectRecordStore::CurrentVersion;
}

std::string ReconnectRecord::ToJson() const {
    // An ordered object keeps the keys in the record's order.
    nlohmann::ordered_json object;
    object["Version"] = Version;
    object["SessionName"] = SessionName;
    object["Region"] = Region;
    object["JoinMode"] = JoinMode;
    object["ResumeId"] = ResumeId;
    object["PlayerUniqueId"] = PlayerUniqueId;
    object["LastConnectedUnixSeconds"] = LastConnectedUnixSeconds;
    object["WasHost"] = WasHost;
    object["ClientReconnectInProgress"] = ClientReconnectInProgress;
    // Texts that are not valid UTF-8 are written with replacement characters
    // rather than throwing: the record came from outside once.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ReconnectRecordParse ReconnectRecord::FromJson(std::string_view text) {
    ReconnectRecordParse result;
    // With exceptions turned off, broken text comes back as a discarded value, and the result
    // keeps its default status Invalid.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) return result;
    if (parsed.is_null()) {
        result.status = ReconnectRecordParse::Status::Nothing;
        return result;
    }
    if (!parsed.is_object()) return result;
    ReconnectRecord record;
    // Reading stops at the first bad value, and the half-filled record is dropped rather than
    // returned.
    const bool ok = ReadInteger(parsed, "Version", record.Version) &&
                    ReadString(parsed, "SessionName", record.SessionName) &&
                    ReadString(parsed, "Region", record.Region) && ReadInteger(parsed, "JoinMode", record.JoinMode) &&
                    ReadString(parsed, "ResumeId", record.ResumeId) &&
                    ReadInteger(parsed, "PlayerUniqueId", record.PlayerUniqueId) &&
                    ReadInteger(parsed, "LastConnectedUnixSeconds", record.LastConnectedUnixSeconds) &&
                    ReadBool(parsed, "WasHost", record.WasHost) &&
                    ReadBool(parsed, "ClientReconnectInProgress", record.ClientReconnectInProgress);
    if (!ok) return result;
    result.status = ReconnectRecordParse::Status::Parsed;
    result.record = std::move(record);
    return result;
}

}  // namespace hs
