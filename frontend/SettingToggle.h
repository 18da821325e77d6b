#pragma once

#include <functional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace hs {

// The sliding on/off switch of the settings panel: one background for each
// state and a knob that slides between two horizontal positions.
class SettingToggle : public engine::Behaviour {
public:
    static constexpr float SlideSeconds = 0.2f;

    engine::Ref<ui::Button> button;
    engine::Ref<ui::RectTransform> handle;
    engine::Ref<engine::GameObject> onBG;
    engine::Ref<engine::GameObject> offBG;
    float onPos = 0;
    float offPos = 0;
    bool isOn = false;

    void Set(bool on, bool animate);
    void AddListener(std::function<void()> action);

protected:
    void OnDestroy() override;

private:
    engine::Tween knobTween;
};

}  // namespace hs
