#pragma once

#include "platform/engine/Scene.h"
#include "platform/locale/Locale.h"

namespace hs {

// Gives every scene-localised label an ArabicLocalizedTMPText, at start-up,
// after each scene load and after each change of language, so labels in
// scenes loaded later (or in inactive objects) get one too.
class ArabicLocalizedTMPTextInstaller {
public:
    ArabicLocalizedTMPTextInstaller() = delete;

    // Once, when the app starts, after the first scene has loaded (for the
    // current World). Calling it again does not subscribe twice.
    static void Initialize();
    static void InstallAll();

private:
    static void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    static void OnSelectedLocaleChanged(const locale::LocalePtr& locale);
};

}  // namespace hs
