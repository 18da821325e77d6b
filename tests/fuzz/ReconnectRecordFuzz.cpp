// The reconnect record as stored text: whatever a damaged or edited
// preferences file holds. Parsing never throws; what parses writes back to
// text that parses to the same record, and the checks on it never throw.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rooms/ReconnectRecord.h"

using hs::ReconnectRecord;
using hs::ReconnectRecordParse;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReconnectRecordParse parsed = ReconnectRecord::FromJson(text);
    Require(parsed.record.has_value() == (parsed.status == ReconnectRecordParse::Status::Parsed));
    if (!parsed.record) return 0;
    ReconnectRecord record = *parsed.record;
    ReconnectRecordParse again = ReconnectRecord::FromJson(record.ToJson());
    Require(again.status == ReconnectRecordParse::Status::Parsed && *again.record == record);
    const bool valid = record.IsValidForResume(1767225600, 90);
    if (valid) Require(record.PlayerUniqueId != 0 && record.LastConnectedUnixSeconds >= 1);
    record.UpgradeIdentityIfNeeded();
    Require(record.Version == 2);
    if (hs::ReconnectTokenCodec::IsValidResumeId(record.ResumeId)) Require(record.PlayerUniqueId != 0);
    return 0;
}
