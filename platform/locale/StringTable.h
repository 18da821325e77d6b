#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hs::locale {

// One string table: per locale code, key -> text.
//
// Data file (JSON, UTF-8):
//   { "table": "Runtime_Text",
//     "locales": { "en": { "Some_Key": "Text with {0}", ... },
//                  "ar": { ... } } }
// Locale codes are written with '-' ("ar-SA"); texts use positional
// placeholders {0}, {1}, ... for the arguments a caller passes.
class StringTable {
public:
    explicit StringTable(std::string name);

    const std::string& Name() const { return name_; }

    // The text of `key` for exactly this locale code, or null.
    const std::string* GetEntry(std::string_view localeCode, std::string_view key) const;
    void AddEntry(std::string_view localeCode, std::string key, std::string text);
    std::vector<std::string> LocaleCodes() const;

    // Throws hs::FormatException naming what is wrong with the data.
    static StringTable FromJson(std::string_view json);
    // Throws hs::IOException when the file cannot be read.
    static StringTable LoadFile(const std::filesystem::path& file);

private:
    using Entries = std::map<std::string, std::string, std::less<>>;
    std::string name_;
    std::map<std::string, Entries, std::less<>> locales_;
};

}  // namespace hs::locale
