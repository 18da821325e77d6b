/*
 * Adds the display-form component to objects holding both a localised-string event and a label.
 * Initialize subscribes to scene loads and locale changes in the current World, then sweeps once
 * for objects already there; both callbacks repeat the same sweep.
 */
#include "foundation/ArabicLocalizedTMPTextInstaller.h"

#include "foundation/ArabicLocalizedTMPText.h"
#include "platform/engine/World.h"
#include "platform/locale/LocalizationSettings.h"
#include "platform/locale/LocalizeStringEvent.h"
#include "platform/ui/Label.h"

namespace hs {

namespace {

// The installer's subscriptions in one World.
struct InstallerSubscriptions {
    // Zero means not subscribed yet.
    int sceneLoaded = 0;
    engine::ListenerId localeChanged;
};

}  // namespace

void ArabicLocalizedTMPTextInstaller::Initialize() {
    auto& world = engine::World::Current();
    auto& settings = locale::LocalizationSettings::Of(world);
    auto& subscriptions = world.Slot<InstallerSubscriptions>();

    // Dropping the earlier subscriptions lets Initialize run again without doubling the sweeps.
    if (subscriptions.sceneLoaded) world.RemoveSceneLoadedListener(subscriptions.sceneLoaded);
    subscriptions.sceneLoaded = world.AddSceneLoadedListener(&OnSceneLoaded);
    settings.SelectedLocaleChanged.RemoveListener(subscriptions.localeChanged);
    subscriptions.localeChanged = settings.SelectedLocaleChanged.AddListener(&OnSelectedLocaleChanged);

    InstallAll();
}

void ArabicLocalizedTMPTextInstaller::OnSceneLoaded(engine::Scene&, engine::LoadSceneMode) { InstallAll(); }

void ArabicLocalizedTMPTextInstaller::OnSelectedLocaleChanged(const locale::LocalePtr&) { InstallAll(); }

void ArabicLocalizedTMPTextInstaller::InstallAll() {
    for (auto* event : engine::FindObjectsOfType<locale::LocalizeStringEvent>(true)) {
        auto* go = event->gameObject();
        // Objects that already have the component are skipped, so repeated sweeps never add a
        // second one.
        if (go->GetComponent<ui::Label>() && !go->GetComponent<ArabicLocalizedTMPText>())
            go->AddComponent<ArabicLocalizedTMPText>();
    }
}

}  // namespace hs
