#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hs::locale {

// A locale's identifier. Codes are issued with '-' between their parts
// ("en", "ar-SA"): a '_' in a given code is written as '-', so every rule
// that splits a code on '-' sees the same parts.
class LocaleIdentifier {
public:
    LocaleIdentifier() = default;
    explicit LocaleIdentifier(std::string_view code);

    const std::string& Code() const { return code_; }
    // The part before the first '-' ("ar" of "ar-SA").
    std::string Language() const;
    bool IsEmpty() const { return code_.empty(); }

    // Codes compare ignoring ASCII case.
    friend bool operator==(const LocaleIdentifier& a, const LocaleIdentifier& b);

private:
    std::string code_;
};

class Locale {
public:
    // An empty name is filled with the language's English name.
    explicit Locale(LocaleIdentifier identifier, std::string name = {});

    const LocaleIdentifier& Identifier() const { return identifier_; }
    const std::string& LocaleName() const { return name_; }

private:
    LocaleIdentifier identifier_;
    std::string name_;
};

using LocalePtr = std::shared_ptr<const Locale>;

LocalePtr MakeLocale(std::string_view code, std::string name = {});

// The locales a project offers.
class ILocalesProvider {
public:
    virtual ~ILocalesProvider() = default;
    virtual const std::vector<LocalePtr>& Locales() const = 0;
    // The locale with this identifier, or null.
    virtual LocalePtr GetLocale(const LocaleIdentifier& identifier) const = 0;
};

class LocalesProvider : public ILocalesProvider {
public:
    LocalesProvider() = default;
    explicit LocalesProvider(std::vector<LocalePtr> locales);

    const std::vector<LocalePtr>& Locales() const override { return locales_; }
    LocalePtr GetLocale(const LocaleIdentifier& identifier) const override;

    // A locale with the same identifier as one already offered is ignored.
    void AddLocale(LocalePtr locale);

private:
    std::vector<LocalePtr> locales_;
};

}  // namespace hs::locale
