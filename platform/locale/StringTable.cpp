/*
 * Builds string tables from JSON text or files and answers lookups in them. LoadFile reads the
 * whole file and hands the text to FromJson, which checks the shape of the data and passes each
 * text through AddEntry. The table is returned only once all the data has passed, so a bad entry
 * yields an exception and no partial table.
 */
#include "platform/locale/StringTable.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Exception.h"
#include "platform/locale/Locale.h"

namespace hs::locale {

StringTable::StringTable(std::string name) : name_(std::move(name)) {
    if (name_.empty()) throw ArgumentException("A string table needs a name.", "name");
}

// The code is compared as given, while AddEntry stores under LocaleIdentifier's Code(), so callers
// pass it in that form. The pointer refers into the table, and a later AddEntry for the same key
// changes the text behind it.
const std::string* StringTable::GetEntry(std::string_view localeCode, std::string_view key) const {
    auto locale = locales_.find(localeCode);
    if (locale == locales_.end()) return nullptr;
    auto entry = locale->second.find(key);
    return entry == locale->second.end() ? nullptr : &entry->second;
}

void StringTable::AddEntry(std::string_view localeCode, std::string key, std::string text) {
    const LocaleIdentifier identifier(localeCode);
    if (identifier.IsEmpty()) throw ArgumentException("A locale code is empty.", "localeCode");
    if (key.empty()) throw ArgumentException("An entry key is empty.", "key");
    // Two spellings that give the same Code() share one set of entries, and the later text wins
    // for a repeated key.
    locales_[identifier.Code()].insert_or_assign(std::move(key), std::move(text));
}

std::vector<std::string> StringTable::LocaleCodes() const {
    std::vector<std::string> codes;
    for (const auto& [code, entries] : locales_) codes.push_back(code);
    return codes;
}

StringTable StringTable::FromJson(std::string_view json) {
    // The last argument turns off the parser's exceptions, so a syntax error comes back as a
    // discarded value.
    const auto data = nlohmann::json::parse(json, nullptr, false);
    if (data.is_discarded()) throw FormatException("The string table is not valid JSON.");
    if (!data.is_object() || !data.contains("table") || !data["table"].is_string())
        throw FormatException("The string table has no \"table\" name.");
    if (!data.contains("locales") || !data["locales"].is_object())
        throw FormatException("The string table has no \"locales\" object.");
    StringTable table(data["table"].get<std::string>());
    for (const auto& [code, entries] : data["locales"].items()) {
        if (code.empty() || !entries.is_object())
            throw FormatException("Locale '" + code + "' of table '" + table.name_ + "' is not an object.");
        for (const auto& [key, text] : entries.items()) {
            if (key.empty() || !text.is_string())
                throw FormatException("Entry '" + key + "' of locale '" + code + "' is not a text.");
            table.AddEntry(code, key, text.get<std::string>());
        }
    }
    return table;
}

StringTable StringTable::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw IOException("Cannot read the string table file '" + file.string() + "'.");
    std::ostringstream text;
    text << in.rdbuf();
    return FromJson(text.str());
}

}  // namespace hs::locale
