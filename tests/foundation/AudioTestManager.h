#pragma once

#include <functional>
#include <string>

#include "foundation/AudioManager.h"
#include "platform/engine/World.h"
#include "platform/media/AudioClip.h"

namespace hs::test {

// An audio manager as a scene would hold it: each sound's clip is
// "<id>.wav", 5 s long, at volume 0.5; `edit` changes the records before
// the manager is created.
inline AudioManager* MakeTestAudioManager(engine::World& world, const std::function<void(AudioManager&)>& edit = {}) {
    engine::GameObject* object = world.CreateGameObject("AudioManager");
    object->SetActive(false);
    auto* manager = object->AddComponent<AudioManager>();
    auto set = [&](AudioManager::Sound& sound, const char* id, bool loop = false, float pitch = 1) {
        sound = {id, media::AudioClipTable::Of(world).Add(std::string(id) + ".wav", 5), loop, 0.5f, pitch};
    };
    set(manager->simpleClick, "simpleClick", false, 0);
    set(manager->close, "close");
    set(manager->failure, "failure");
    set(manager->success, "success");
    set(manager->huntersAreComing, "huntersAreComing");
    set(manager->timesUp, "timesUp");
    set(manager->tick, "tick", false, 1.2f);
    set(manager->tack, "tack");
    set(manager->hideMusic, "hideMusic", true);
    set(manager->winMusic, "winMusic");
    set(manager->loseMusic, "loseMusic");
    set(manager->shoot, "shoot");
    set(manager->isCaught, "isCaught");
    set(manager->footstep, "footstep");
    set(manager->paint, "paint", true);
    if (edit) edit(*manager);
    object->SetActive(true);
    return manager;
}

}  // namespace hs::test
