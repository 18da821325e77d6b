#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/locale/LocalizeStringEvent.h"
#include "platform/ui/Label.h"

namespace hs {

// Keeps a scene-localised label in its display form: it listens to the
// label's localised-string event after the label's own binding, so the text
// left on the label is the shaped one.
class ArabicLocalizedTMPText : public engine::Behaviour {
public:
    // Both are looked up on this object when not set.
    engine::Ref<ui::Label> targetText;
    engine::Ref<locale::LocalizeStringEvent> localizeStringEvent;

    void SetText(const std::string& text);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResolveReferences();

    engine::ListenerId listener_;
};

}  // namespace hs
