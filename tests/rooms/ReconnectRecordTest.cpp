/*
 * Exercises the saved reconnect record at three levels: the rules that make it fit for a resume,
 * its JSON form, and the store that keeps it under a current and a legacy preference key. The
 * tests start from ValidRecord and change one thing, so a failure points at that change. Store
 * tests put raw text into prefs_, run a short-lived store over it, and then look either at prefs_
 * in memory or at the file through Reopened. Which of the two a test reads matters, since only the
 * second shows that a change was saved.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/PlayerPrefs.h"
#include "rooms/ReconnectRecord.h"
#include "rooms/ReconnectRecordStore.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

constexpr const char* kResumeId = "0123456789abcdef0123456789abcdef";
// A fixed clock that is handed to IsValidForResume, so the age limits can be tested to the second.
constexpr std::int64_t kNow = 1767225600;

// The baseline must already be fully up to date, with version 2 and a non-zero player id.
// Otherwise Load would upgrade it and CurrentRecordLoadsWithoutAWrite would see a write. JoinMode
// and the flags keep their defaults.
ReconnectRecord ValidRecord() {
    ReconnectRecord record;
    record.Version = 2;
    record.SessionName = "ABC234";
    record.ResumeId = kResumeId;
    record.PlayerUniqueId = ReconnectTokenCodec::CreatePlayerUniqueId(kResumeId);
    record.LastConnectedUnixSeconds = kNow - 10;
    return record;
}

// Preferences in a file of their own; `Reopened` reads what reached disk,
// which is what an app killed right after the call would find.
class ReconnectRecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs out of each other's preferences.
        dir_ = fs::temp_directory_path() / ("hs-record-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by an aborted run could otherwise feed old
        // keys into this test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        prefs_ = std::make_unique<engine::PlayerPrefs>(dir_ / "prefs.json");
    }
    void TearDown() override { fs::remove_all(dir_); }

    engine::PlayerPrefs Reopened() { return engine::PlayerPrefs(dir_ / "prefs.json"); }
    // Builds a new store on each call, so a test that loads or persists twice carries its state
    // over in prefs_.
    ReconnectRecordStore Store() { return ReconnectRecordStore(*prefs_); }

    fs::path dir_;
    std::unique_ptr<engine::PlayerPrefs> prefs_;
};

TEST(ReconnectRecordTest, ValidityForResume) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table may not capture anything.
        void (*change)(ReconnectRecord&);
        bool valid;
    };
    // The grace of 90 seconds is inclusive: an age of 90 passes and 91 fails, while a time one
    // second ahead of the clock fails at once. Join mode 256 passes where 2 fails, which fits a
    // value cut to its low byte: 256 & 0xff is 0, the player mode.
    const Case cases[] = {
        {"as made", [](ReconnectRecord&) {}, true},
        {"last connected 0", [](ReconnectRecord& r) { r.LastConnectedUnixSeconds = 0; }, false},
        {"last connected in the future", [](ReconnectRecord& r) { r.LastConnectedUnixSeconds = kNow + 1; }, false},
        {"exactly the grace old", [](ReconnectRecord& r) { r.LastConnectedUnixSeconds = kNow - 90; }, true},
        {"one second past the grace", [](ReconnectRecord& r) { r.LastConnectedUnixSeconds = kNow - 91; }, false},
        {"blank session name", [](ReconnectRecord& r) { r.SessionName = "  "; }, false},
        {"join mode 2", [](ReconnectRecord& r) { r.JoinMode = 2; }, false},
        {"join mode 256 reads as a player", [](ReconnectRecord& r) { r.JoinMode = 256; }, true},
        {"spectator", [](ReconnectRecord& r) { r.JoinMode = 1; }, true},
        {"player id 0", [](ReconnectRecord& r) { r.PlayerUniqueId = 0; }, false},
        {"resume id 31 digits", [](ReconnectRecord& r) { r.ResumeId.pop_back(); }, false},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps one change from leaking into the next.
        ReconnectRecord record = ValidRecord();
        c.change(record);
        EXPECT_EQ(record.IsValidForResume(kNow, 90), c.valid) << c.name;
    }
}

TEST(ReconnectRecordTest, JsonKeepsLargeIntegersExactlyAndKeysInOrder) {
    ReconnectRecord record = ValidRecord();
    // The largest signed 64-bit value, so any detour through a floating-point number or a narrower
    // type would show.
    record.PlayerUniqueId = 9223372036854775807;
    record.LastConnectedUnixSeconds = 9007199254740993;  // 2^53 + 1, lost by a double
    record.WasHost = true;
    record.Region = "eu";
    const std::string json = record.ToJson();
    // Comparing the whole text pins the key order, the join mode as a number and the writing of
    // fields still at their defaults.
    EXPECT_EQ(json,
              "{\"Version\":2,\"SessionName\":\"ABC234\",\"Region\":\"eu\",\"JoinMode\":0,\"ResumeId\":\"" +
                  std::string(kResumeId) +
                  "\",\"PlayerUniqueId\":9223372036854775807,\"LastConnectedUnixSeconds\":9007199254740993,"
                  "\"WasHost\":true,\"ClientReconnectInProgress\":false}");
    ReconnectRecordParse parsed = ReconnectRecord::FromJson(json);
    // Stops here on failure, because the next line dereferences the parsed record.
    ASSERT_EQ(parsed.status, ReconnectRecordParse::Status::Parsed);
    EXPECT_EQ(*parsed.record, record);
}

// Separates three outcomes: a readable object, a JSON null that stands for no record, and text
// that is refused. The store treats the last two differently, leaving null in place but clearing
// refused text.
TEST(ReconnectRecordTest, ParsingOutsideText) {
    using S = ReconnectRecordParse::Status;
    struct Case {
        const char* text;
        S status;
    };
    // Absent keys, unknown keys and a null value are accepted, but a wrong type is not converted:
    // 1 is no boolean and 7 is no string. The two large numbers lie one above the 32-bit and
    // 64-bit signed maximum, and the byte ff is not valid UTF-8.
    const Case cases[] = {
        {"{}", S::Parsed},
        {"{\"Unknown\":[1,2],\"SessionName\":\"x\"}", S::Parsed},
        {"{\"JoinMode\":null}", S::Parsed},
        {"null", S::Nothing},
        {"{", S::Invalid},
        {"[]", S::Invalid},
        {"42", S::Invalid},
        {"{\"JoinMode\":\"x\"}", S::Invalid},
        {"{\"JoinMode\":1.5}", S::Invalid},
        {"{\"JoinMode\":2147483648}", S::Invalid},
        {"{\"PlayerUniqueId\":9223372036854775808}", S::Invalid},
        {"{\"WasHost\":1}", S::Invalid},
        {"{\"SessionName\":7}", S::Invalid},
        {"{\"SessionName\":\"\xff\"}", S::Invalid},
    };
    for (const Case& c : cases) EXPECT_EQ(ReconnectRecord::FromJson(c.text).status, c.status) << c.text;
    // Parsing checks type and range, not meaning, so -1 comes through unchanged. Whether a join
    // mode can be used is left to IsValidForResume.
    EXPECT_EQ(ReconnectRecord::FromJson("{\"JoinMode\":-1}").record->JoinMode, -1);
}

TEST_F(ReconnectRecordStoreTest, OlderKeyMovesToTheCurrentOneWithADerivedPlayerId) {
    ReconnectRecord old = ValidRecord();
    old.Version = 1;
    old.PlayerUniqueId = 0;
    // Not saved here, so whatever Reopened finds later was written to disk by Load itself.
    prefs_->SetString(ReconnectRecordStore::LegacyPlayerPrefsKey, old.ToJson());

    std::optional<ReconnectRecord> loaded = Store().Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Version, 2);
    EXPECT_EQ(loaded->PlayerUniqueId, ReconnectTokenCodec::CreatePlayerUniqueId(kResumeId));
    // Both halves of the move are read from disk: the old key is gone and the new one holds
    // exactly the record that Load returned.
    engine::PlayerPrefs disk = Reopened();
    EXPECT_FALSE(disk.HasKey(ReconnectRecordStore::LegacyPlayerPrefsKey));
    EXPECT_EQ(disk.GetString(ReconnectRecordStore::PlayerPrefsKey), loaded->ToJson());
}

// Blank text counts as an absent record, not a damaged one. If it were treated as damaged, the
// usable record under the older key would be deleted with it.
TEST_F(ReconnectRecordStoreTest, WhiteSpaceUnderTheCurrentKeyFallsBackToTheOlderKey) {
    prefs_->SetString(ReconnectRecordStore::PlayerPrefsKey, " \t");
    prefs_->SetString(ReconnectRecordStore::LegacyPlayerPrefsKey, ValidRecord().ToJson());
    std::optional<ReconnectRecord> loaded = Store().Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->SessionName, "ABC234");
}

// Damaged current text ends the search: the valid record under the older key is dropped too
// instead of being used. The two samples cover text that is not JSON and JSON with a wrong type.
TEST_F(ReconnectRecordStoreTest, DamagedTextClearsBothKeys) {
    for (const char* damaged : {"{not json", "{\"JoinMode\":\"x\"}"}) {
        prefs_->SetString(ReconnectRecordStore::PlayerPrefsKey, damaged);
        prefs_->SetString(ReconnectRecordStore::LegacyPlayerPrefsKey, ValidRecord().ToJson());
        // Puts both keys on disk first. Without this the reopened file would lack them anyway and
        // the checks below would prove nothing.
        prefs_->Save();
        EXPECT_FALSE(Store().Load()) << damaged;
        engine::PlayerPrefs disk = Reopened();
        EXPECT_FALSE(disk.HasKey(ReconnectRecordStore::PlayerPrefsKey)) << damaged;
        EXPECT_FALSE(disk.HasKey(ReconnectRecordStore::LegacyPlayerPrefsKey)) << damaged;
    }
}

// Unlike damaged text, a record that parses but has a bad resume id, or a stored null, yields no
// record without being erased.
TEST_F(ReconnectRecordStoreTest, UnusableResumeIdOrNullIsIgnoredAndLeftAsStored) {
    ReconnectRecord bad = ValidRecord();
    bad.ResumeId = "not-hex";
    for (const std::string& text : {bad.ToJson(), std::string("null")}) {
        prefs_->SetString(ReconnectRecordStore::PlayerPrefsKey, text);
        EXPECT_FALSE(Store().Load()) << text;
        EXPECT_EQ(prefs_->GetString(ReconnectRecordStore::PlayerPrefsKey), text);
    }
}

// The version is already 2 here, so the missing player id alone has to trigger the upgrade and the
// save.
TEST_F(ReconnectRecordStoreTest, CurrentRecordWithoutPlayerIdIsUpgradedAndWrittenBack) {
    ReconnectRecord record = ValidRecord();
    record.PlayerUniqueId = 0;
    prefs_->SetString(ReconnectRecordStore::PlayerPrefsKey, record.ToJson());
    std::optional<ReconnectRecord> loaded = Store().Load();
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded->PlayerUniqueId, 0);
    EXPECT_EQ(Reopened().GetString(ReconnectRecordStore::PlayerPrefsKey), loaded->ToJson());
}

TEST_F(ReconnectRecordStoreTest, CurrentRecordLoadsWithoutAWrite) {
    const std::string stored = ValidRecord().ToJson();
    prefs_->SetString(ReconnectRecordStore::PlayerPrefsKey, stored);
    // Clears the dirty flag, so the flag checked after Load can only have been raised by Load.
    prefs_->Save();
    ASSERT_TRUE(Store().Load());
    EXPECT_FALSE(prefs_->IsDirty());
    EXPECT_EQ(prefs_->GetString(ReconnectRecordStore::PlayerPrefsKey), stored);
}

// Storing a record also removes the older key, so a later load cannot fall back to an outdated
// record. Storing nothing removes both.
TEST_F(ReconnectRecordStoreTest, PersistingNothingDeletesBothKeys) {
    prefs_->SetString(ReconnectRecordStore::LegacyPlayerPrefsKey, "x");
    Store().Persist(ValidRecord());
    EXPECT_FALSE(Reopened().HasKey(ReconnectRecordStore::LegacyPlayerPrefsKey));
    EXPECT_TRUE(Reopened().HasKey(ReconnectRecordStore::PlayerPrefsKey));
    // Put back so that the second call has something to delete under each key.
    prefs_->SetString(ReconnectRecordStore::LegacyPlayerPrefsKey, "x");
    Store().Persist(std::nullopt);
    engine::PlayerPrefs disk = Reopened();
    EXPECT_FALSE(disk.HasKey(ReconnectRecordStore::PlayerPrefsKey));
    EXPECT_FALSE(disk.HasKey(ReconnectRecordStore::LegacyPlayerPrefsKey));
}

}  // namespace
}  // namespace hs
