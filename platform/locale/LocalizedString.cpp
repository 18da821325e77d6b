/*
 * Keeps a table and entry reference, resolves it through a bound LocalizationSettings and sends
 * the text to its listeners when the selected locale changes. The data lives in a shared State, so
 * moving the outer object leaves the listener registered in Bind valid. Setting a reference or
 * arguments sends nothing; RefreshString does that.
 */
#include "platform/locale/LocalizedString.h"

#include "platform/locale/LocalizationSettings.h"

namespace hs::locale {

std::vector<FormatArg> OwnArguments(std::vector<FormatArg> arguments) {
    // Text arguments are replaced by owned copies, since the list is kept after the call that
    // supplied it.
    for (auto& argument : arguments)
        if (argument.kind() == FormatArg::Kind::Text) argument = FormatArg::OwnedText(std::string(argument.text()));
    return arguments;
}

struct LocalizedString::State {
    LocalizationSettings* settings = nullptr;
    std::weak_ptr<const bool> settingsAlive;
    engine::ListenerId localeListener;
    std::string table;
    std::string entry;
    std::vector<FormatArg> arguments;
    engine::SceneEvent<std::string> stringChanged;

    LocalizationSettings* Settings() const {
        auto alive = settingsAlive.lock();
        // The pointer is handed out only while the service lives. A locked token alone is not
        // enough, because the flag turns false as the service's destructor starts.
        return alive && *alive ? settings : nullptr;
    }

    std::string Resolve() const {
        auto* service = Settings();
        if (!service || table.empty() || entry.empty()) return {};
        return service->GetLocalizedString(table, entry, arguments);
    }

    void Refresh() {
        // With no listeners the lookup is skipped, and with it any warning about a missing entry.
        if (stringChanged.GetPersistentEventCount() + stringChanged.GetRuntimeListenerCount() == 0) return;
        stringChanged.Invoke(Resolve());
    }

    void Unbind() {
        if (auto* service = Settings()) service->SelectedLocaleChanged.RemoveListener(localeListener);
        settings = nullptr;
        settingsAlive.reset();
    }

    ~State() { Unbind(); }
};

LocalizedString::LocalizedString() : state_(std::make_shared<State>()) {}

LocalizedString::LocalizedString(std::string table, std::string entry) : LocalizedString() {
    SetReference(std::move(table), std::move(entry));
    if (auto* settings = LocalizationSettings::Current()) Bind(*settings);
}

void LocalizedString::Bind(LocalizationSettings& settings) {
    // Drops the earlier registration, so binding twice does not refresh twice per change.
    state_->Unbind();
    state_->settings = &settings;
    state_->settingsAlive = settings.LifeToken();
    // A strong pointer in the listener would keep State alive, and its destructor, which removes
    // the listener, would not run.
    std::weak_ptr<State> weak = state_;
    state_->localeListener = settings.SelectedLocaleChanged.AddListener([weak](const LocalePtr&) {
        if (auto state = weak.lock()) state->Refresh();
    });
}

bool LocalizedString::IsBound() const { return state_->Settings() != nullptr; }

LocalizedString::~LocalizedString() = default;
// The moved-from object has no State; assign to it or destroy it, nothing else.
LocalizedString::LocalizedString(LocalizedString&&) noexcept = default;
LocalizedString& LocalizedString::operator=(LocalizedString&&) noexcept = default;

const std::string& LocalizedString::TableReference() const { return state_->table; }
const std::string& LocalizedString::EntryReference() const { return state_->entry; }

void LocalizedString::SetReference(std::string table, std::string entry) {
    state_->table = std::move(table);
    state_->entry = std::move(entry);
}

bool LocalizedString::IsEmpty() const { return state_->table.empty() || state_->entry.empty(); }

const std::vector<FormatArg>& LocalizedString::Arguments() const { return state_->arguments; }

void LocalizedString::SetArguments(std::vector<FormatArg> arguments) {
    state_->arguments = OwnArguments(std::move(arguments));
}

std::string LocalizedString::GetLocalizedString() const { return state_->Resolve(); }

void LocalizedString::RefreshString() { state_->Refresh(); }

engine::SceneEvent<std::string>& LocalizedString::StringChanged() { return state_->stringChanged; }

}  // namespace hs::locale
