/*
 * Holds locale codes in one normalised form, pairs each with a display name and keeps an ordered
 * list without duplicates. GetLocale and AddLocale both rest on the identifier comparison, so the
 * rule for equal codes lives in one place.
 */
#include "platform/locale/Locale.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "platform/core/Exception.h"

namespace hs::locale {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string EnglishLanguageName(const LocaleIdentifier& identifier) {
    icu::UnicodeString name;
    icu::Locale(identifier.Code().c_str()).getDisplayName(icu::Locale::getEnglish(), name);
    std::string out;
    name.toUTF8String(out);
    return out.empty() ? identifier.Code() : out;
}

}  // namespace

LocaleIdentifier::LocaleIdentifier(std::string_view code) : code_(code) {
    std::replace(code_.begin(), code_.end(), '_', '-');
}

// Without a '-' find gives npos and the whole code is returned, so "en" is its own language.
std::string LocaleIdentifier::Language() const { return code_.substr(0, code_.find('-')); }

bool operator==(const LocaleIdentifier& a, const LocaleIdentifier& b) {
    // The four-iterator form also compares lengths, so "ar" differs from "ar-SA", while "AR_sa"
    // equals "ar-SA".
    return std::equal(a.code_.begin(), a.code_.end(), b.code_.begin(), b.code_.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

Locale::Locale(LocaleIdentifier identifier, std::string name)
    : identifier_(std::move(identifier)), name_(std::move(name)) {
    // Checked on the members, since the parameters have been moved from.
    if (identifier_.IsEmpty()) throw ArgumentException("A locale needs a code.", "identifier");
    if (name_.empty()) name_ = EnglishLanguageName(identifier_);
}

LocalePtr MakeLocale(std::string_view code, std::string name) {
    return std::make_shared<const Locale>(LocaleIdentifier(code), std::move(name));
}

LocalesProvider::LocalesProvider(std::vector<LocalePtr> locales) {
    for (auto& locale : locales) AddLocale(std::move(locale));
}

LocalePtr LocalesProvider::GetLocale(const LocaleIdentifier& identifier) const {
    for (const auto& locale : locales_)
        if (locale->Identifier() == identifier) return locale;
    return nullptr;
}

void LocalesProvider::AddLocale(LocalePtr locale) {
    if (!locale) throw ArgumentNullException("locale");
    // The first locale with a code wins and keeps its position in the list.
    if (GetLocale(locale->Identifier())) return;
    locales_.push_back(std::move(locale));
}

}  // namespace hs::locale
