#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/locale/LocalizedString.h"

namespace hs::locale {

// Localises the text of its object: while enabled it resolves its string
// (at once, on RefreshString, on every change of locale) and raises
// OnUpdateString with the text. The scene binds the label as a persistent
// listener, so the label is written before any listener added by code.
class LocalizeStringEvent : public engine::Behaviour {
public:
    LocalizedString& StringReference() { return string_; }
    // Points at another entry and, while enabled, refreshes.
    void SetEntry(std::string table, std::string entry);

    void RefreshString();

    engine::SceneEvent<std::string> OnUpdateString;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    LocalizedString string_;
    engine::ListenerId forward_;
};

}  // namespace hs::locale
