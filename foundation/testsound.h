#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioClip.h"

namespace hs {

// A scene probe for sound: plays its clip once at its source object each
// time the space key goes down.
class testsound : public engine::Behaviour {
public:
    media::AudioClipPtr clip;
    engine::Ref<engine::Transform> source;

protected:
    void Update() override;
};

}  // namespace hs
