#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/FileWrites.h"

namespace hs::engine {

// The preferences of one World, kept in one JSON file.
//
// A key holds one type at a time; reading it as another type answers the
// default. The file is read on first use. Only Save writes: destruction does
// not, so the World calls SaveIfDirty on quit. A save replaces the file
// atomically (temporary file, fsync, rename), so an abrupt end of the app
// leaves either the old or the new file, never a torn one. A missing file
// reads as empty; a damaged one reads as empty with a warning.
class PlayerPrefs {
public:
    // `writes` must outlive the preferences (tests pass one that fails).
    explicit PlayerPrefs(std::filesystem::path file, FileWrites& writes = FileWrites::System());
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every preference to disk at once. A failure is logged as an
    // error, leaves the previous file in place and answers false.
    bool Save();
    // Saves only when something changed since the last load or save.
    bool SaveIfDirty();
    bool IsDirty() const { return dirty_; }

    const std::filesystem::path& FilePath() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;

    void EnsureLoaded() const;
    void Load() const;
    const Value* Find(std::string_view key) const;
    void Set(std::string_view key, Value value);

    std::filesystem::path file_;
    FileWrites* writes_;
    mutable std::map<std::string, Value, std::less<>> values_;
    mutable bool loaded_ = false;
    bool dirty_ = false;
};

}  // namespace hs::engine
