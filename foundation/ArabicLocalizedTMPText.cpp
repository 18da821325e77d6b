/*
 * Passes each localised string through GameText::ForDisplay and puts the result on the label,
 * listening only between OnEnable and OnDisable.
 */
#include "foundation/ArabicLocalizedTMPText.h"

#include "foundation/GameText.h"

namespace hs {

void ArabicLocalizedTMPText::ResolveReferences() {
    if (!targetText) targetText = GetComponent<ui::Label>();
    if (!localizeStringEvent) localizeStringEvent = GetComponent<locale::LocalizeStringEvent>();
}

void ArabicLocalizedTMPText::Awake() { ResolveReferences(); }

void ArabicLocalizedTMPText::OnEnable() {
    ResolveReferences();
    if (!localizeStringEvent) return;
    // Removing the previous listener first keeps one registration if enabling happens twice in a
    // row.
    localizeStringEvent->OnUpdateString.RemoveListener(listener_);
    listener_ = localizeStringEvent->OnUpdateString.AddListener([this](const std::string& text) { SetText(text); });
    // Requests the string again, since an update sent before the listener was added would have
    // been missed.
    localizeStringEvent->RefreshString();
}

void ArabicLocalizedTMPText::OnDisable() {
    if (localizeStringEvent) localizeStringEvent->OnUpdateString.RemoveListener(listener_);
    listener_ = {};
}

void ArabicLocalizedTMPText::SetText(const std::string& text) {
    if (targetText) targetText->SetText(GameText::ForDisplay(text));
}

}  // namespace hs
