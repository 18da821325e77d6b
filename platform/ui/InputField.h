#pragma once

#include <string>

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace hs::ui {

// A one-line text entry. It takes typing only while focused; leaving it
// (deactivating) ends the edit. The text is UTF-8 and the character limit
// counts code points, never cutting inside one.
class InputField : public Selectable, public IPointerClickHandler {
public:
    engine::SceneEvent<std::string> onValueChanged;
    engine::SceneEvent<std::string> onEndEdit;
    engine::SceneEvent<std::string> onSelect;
    engine::SceneEvent<std::string> onDeselect;

    const std::string& text() const { return text_; }
    // Cut to the limit; raises onValueChanged on a real change.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    int characterLimit() const { return characterLimit_; }
    // 0 is no limit.
    void SetCharacterLimit(int limit);

    bool isFocused() const { return focused_; }
    // Focus only while the field can be used.
    void ActivateInputField();
    void DeactivateInputField();
    // Typed text, appended while focused.
    void Type(const std::string& typed);

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnDisable() override;

private:
    std::string Limited(const std::string& text) const;
    bool Store(const std::string& text);

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

}  // namespace hs::ui
