#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/engine/SceneEvent.h"

namespace hs::locale {

class LocalizationSettings;

// Arguments kept for later lookups: texts are copied, not viewed.
std::vector<FormatArg> OwnArguments(std::vector<FormatArg> arguments);

template <typename... Args>
std::vector<FormatArg> MakeArguments(const Args&... args) {
    return OwnArguments({MakeFormatArg(args)...});
}

// A live reference to one entry of one string table: it resolves the text
// with its arguments on RefreshString and again whenever the selected locale
// changes, raising StringChanged with the new text each time. It follows the
// localisation service of the World that was current when it was made.
// A moved-from LocalizedString may only be assigned to or destroyed.
class LocalizedString {
public:
    // Bound to no service: it resolves to "" until bound.
    LocalizedString();
    // Bound to the current World's service, when there is one.
    LocalizedString(std::string table, std::string entry);
    ~LocalizedString();
    LocalizedString(LocalizedString&&) noexcept;
    LocalizedString& operator=(LocalizedString&&) noexcept;
    LocalizedString(const LocalizedString&) = delete;
    LocalizedString& operator=(const LocalizedString&) = delete;

    const std::string& TableReference() const;
    const std::string& EntryReference() const;
    void SetReference(std::string table, std::string entry);
    bool IsEmpty() const;

    // Follows this service from now on (and no other).
    void Bind(LocalizationSettings& settings);
    bool IsBound() const;

    // Player-written text belongs here, never in the table's text.
    const std::vector<FormatArg>& Arguments() const;
    void SetArguments(std::vector<FormatArg> arguments);

    // The text now, in the selected locale ("" when empty or unbound).
    std::string GetLocalizedString() const;
    // Resolves and raises StringChanged.
    void RefreshString();

    engine::SceneEvent<std::string>& StringChanged();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace hs::locale
