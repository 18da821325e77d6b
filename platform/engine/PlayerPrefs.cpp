/*
 * Keeps typed key-value preferences in memory and stores them as a JSON file with one section per
 * type. Lookups and changes first go through EnsureLoaded, which reads the file once; damaged
 * entries are dropped and counted rather than failing the whole load. Changes touch only values_
 * and set dirty_, until Save rebuilds the full document from the map and replaces the file.
 */
#include "platform/engine/PlayerPrefs.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"

namespace hs::engine {

namespace {

using Json = nlohmann::json;

constexpr int kFormatVersion = 1;

// JSON has no NaN or infinities; they are kept as these words.
Json EncodeFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // A double holds any float exactly and its JSON text reads back to the same value, so finite
    // floats survive a save and load unchanged; 0.1f is written as 0.10000000149011612.
    return static_cast<double>(value);
}

// Whole numbers are accepted as well, so 3 loads as 3.0f. When the answer is false, out is left
// untouched.
bool DecodeFloat(const Json& json, float& out) {
    if (json.is_number()) {
        out = static_cast<float>(json.get<double>());
        return true;
    }
    if (json.is_string()) {
        const auto& word = json.get_ref<const std::string&>();
        if (word == "NaN") out = std::numeric_limits<float>::quiet_NaN();
        else if (word == "Infinity") out = std::numeric_limits<float>::infinity();
        else if (word == "-Infinity") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    return false;
}

bool DecodeInt(const Json& json, int& out) {
    if (!json.is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned. Reading them as int64_t could wrap,
    // turning 18446744073709551615 into -1, so they are compared unsigned: 3000000000 exceeds
    // 2147483647 and is refused.
    if (json.is_number_unsigned()) {
        auto v = json.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    auto v = json.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

PlayerPrefs::PlayerPrefs(std::filesystem::path file, FileWrites& writes) : file_(std::move(file)), writes_(&writes) {}

void PlayerPrefs::EnsureLoaded() const {
    if (!loaded_) Load();
}

void PlayerPrefs::Load() const {
    // Set before the file is opened, so a missing or damaged file is not read and logged again at
    // every lookup.
    loaded_ = true;
    values_.clear();
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        // First run: nothing saved yet.
        if (!std::filesystem::exists(file_)) {
            Log::Info("Preferences file " + file_.string() + " not found; starting with no preferences.");
        } else {
            Log::Warning("Preferences file " + file_.string() + " cannot be read; starting with no preferences.");
        }
        return;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // With exceptions off, a syntax error yields a discarded value instead of a throw.
    Json root = Json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Warning("Preferences file " + file_.string() + " is damaged; starting with no preferences.");
        return;
    }

    int skipped = 0;
    // An absent section counts as nothing skipped; one that is not an object counts as a single
    // skipped entry. The sections fill one map in the order ints, floats, strings, so a key with
    // valid entries in both ints and strings ends up as the string.
    auto section = [&](const char* name, auto decode) {
        auto it = root.find(name);
        if (it == root.end()) return;
        if (!it->is_object()) {
            ++skipped;
            return;
        }
        for (const auto& [key, json] : it->items()) {
            if (!decode(key, json)) ++skipped;
        }
    };
    section("ints", [&](const std::string& key, const Json& json) {
        int v;
        if (!DecodeInt(json, v)) return false;
        values_[key] = v;
        return true;
    });
    section("floats", [&](const std::string& key, const Json& json) {
        float v;
        if (!DecodeFloat(json, v)) return false;
        values_[key] = v;
        return true;
    });
    section("strings", [&](const std::string& key, const Json& json) {
        if (!json.is_string()) return false;
        values_[key] = json.get<std::string>();
        return true;
    });
    if (skipped > 0) {
        Log::Warning("Preferences file " + file_.string() + ": " + std::to_string(skipped) +
                     " damaged entries were skipped.");
    }
}

const PlayerPrefs::Value* PlayerPrefs::Find(std::string_view key) const {
    EnsureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool PlayerPrefs::HasKey(std::string_view key) const { return Find(key) != nullptr; }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) const {
    const Value* v = Find(key);
    // get_if answers null when the key holds another type, so a stored float 2.5 read here gives
    // defaultValue; nothing is converted.
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

void PlayerPrefs::Set(std::string_view key, Value value) {
    // Loading has to come first: a later Load clears values_ and would discard the new value.
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        // Bitwise for floats, so that writing NaN over NaN is not a change
        // but -0 over 0 is.
        bool same = it->second.index() == value.index() &&
                    (std::holds_alternative<float>(value)
                         ? std::memcmp(&std::get<float>(it->second), &std::get<float>(value), sizeof(float)) == 0
                         : it->second == value);
        if (same) return;
        // This may also change the key's type. The old value goes away with it, so a key lands in
        // only one section of a save.
        it->second = std::move(value);
    }
    dirty_ = true;
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Set(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Set(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void PlayerPrefs::DeleteKey(std::string_view key) {
    EnsureLoaded();
    auto it = values_.find(key);
    // Deleting an absent key is not a change and leaves dirty_ as it was.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PlayerPrefs::DeleteAll() {
    EnsureLoaded();
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool PlayerPrefs::Save() {
    // Without this, a save before the first lookup would write empty sections over the stored
    // preferences.
    EnsureLoaded();
    Json root = {{"version", kFormatVersion},
                 {"ints", Json::object()},
                 {"floats", Json::object()},
                 {"strings", Json::object()}};
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) root["ints"][key] = *i;
        else if (const float* f = std::get_if<float>(&value)) root["floats"][key] = EncodeFloat(*f);
        else root["strings"][key] = std::get<std::string>(value);
    }
    std::string bytes;
    try {
        bytes = root.dump(1, '\t');
    } catch (const Json::type_error&) {
        // Text that is not valid UTF-8 cannot be stored as JSON; keep the rest.
        Log::Warning("Preferences hold text that is not valid UTF-8; invalid bytes are saved as U+FFFD.");
        bytes = root.dump(1, '\t', false, Json::error_handler_t::replace);
    }
    bytes += '\n';
    std::string error;
    if (!ReplaceFileDurably(file_, bytes, error, *writes_)) {
        Log::Error("Preferences were not saved: " + error);
        return false;
    }
    // Reached only once the file has been replaced. After a failure dirty_ keeps its value, so
    // unsaved changes are tried again by the next SaveIfDirty.
    dirty_ = false;
    return true;
}

// With nothing changed this answers true without touching the disk, even when no file exists yet.
bool PlayerPrefs::SaveIfDirty() { return dirty_ ? Save() : true; }

}  // namespace hs::engine
