#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/media/AudioSource.h"

namespace hs {

// Holds the whistle's sound source (the whistle itself plays through the
// networked sounds).
class PlayerAudioHandler final : public engine::Behaviour {
public:
    engine::Ref<media::AudioSource> whisleSound;
    media::AudioSource* GetWhistleSoundSource() const { return whisleSound.Get(); }
};

}  // namespace hs
