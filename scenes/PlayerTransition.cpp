/*
 * Builds the objects for the map-move flight under the player and hands the finished manager to
 * the spawner. The models to hide are looked up by path inside the two sets, so the spawner must
 * already hold both sets and their models must be built. Rig and camera start inactive and the
 * music does not start by itself; the manager holds references to all of them.
 */
#include "scenes/PlayerTransition.h"

#include <memory>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "player/PlayerSpawner.h"
#include "player/TransitionManager.h"

namespace hs {

namespace {

engine::GameObject* Child(engine::GameObject& parent, const char* name, Vector3 localPosition = {}) {
    engine::GameObject* child = engine::World::Current().CreateGameObject(name, parent.transform());
    child->transform()->SetLocalPosition(localPosition);
    return child;
}

// Null for a missing set or one without a body, so the matching field is simply left empty.
engine::GameObject* ModelOf(engine::GameObject* set) {
    engine::Transform* body = set ? set->transform()->Find("Body") : nullptr;
    return body ? body->gameObject() : nullptr;
}

// The path goes through the body, so the gun must be its direct child. A gun without any renderer
// gets an empty mesh renderer, giving the manager something to refer to.
render::Renderer* GunRendererOf(engine::GameObject* hunterSet) {
    engine::Transform* gun = hunterSet ? hunterSet->transform()->Find("Body/Gun") : nullptr;
    if (!gun) return nullptr;
    if (auto* renderer = gun->gameObject()->GetComponent<render::Renderer>()) return renderer;
    return gun->gameObject()->AddComponent<render::MeshRenderer>();
}

// Looks in the world's clip table first, so building again in the same world reuses the clip
// instead of adding it twice.
media::AudioClipPtr MusicClip() {
    auto& clips = media::AudioClipTable::Of(engine::World::Current());
    media::AudioClipPtr clip = clips.Find(PlayerTransition::TransitionMusicClip);
    return clip ? clip : clips.Add(PlayerTransition::TransitionMusicClip, PlayerTransition::TransitionMusicSeconds);
}

}  // namespace

void PlayerTransition::Build(engine::GameObject& root, PlayerSpawner& spawner) {
    engine::GameObject* object = Child(root, "MapMoveTransition");
    auto* flight = object->AddComponent<TransitionManager>();
    flight->Player = ModelOf(spawner.hiderEnsemble.Get());
    flight->PlayerHunter = ModelOf(spawner.hunterEnsemble.Get());
    if (engine::Transform* pose = spawner.hiderEnsemble ? spawner.hiderEnsemble->transform()->Find("PoseMesh") : nullptr)
        flight->poseMesh = pose->gameObject();
    flight->gunMesh = GunRendererOf(spawner.hunterEnsemble.Get());

    engine::GameObject* rig = Child(*object, "FlyRig");
    auto* animator = rig->AddComponent<media::Animator>();
    animator->AddParameter(TransitionManager::FlyParameter, media::AnimatorParameterType::Float);
    // The state takes its length from flyDuration at this moment; changing that field afterwards
    // does not alter the state.
    animator->AddState(0, "Fly", flight->flyDuration);
    rig->SetActive(false);
    flight->transitionAnimator = animator;

    // Local to the player: 2.5 above the feet and 3.5 back along z, so the camera travels with the
    // character.
    engine::GameObject* camera = Child(*object, "TransitionCamera", Vector3{0, 2.5f, -3.5f});
    camera->AddComponent<camera::Camera>();
    camera->SetActive(false);
    flight->transitionCamera = camera;

    // The shader declares the opacity property under the manager's own constant, so both sides use
    // one name. Each build creates its own shader and material, so fading one overlay leaves the
    // others alone.
    auto shader = std::make_shared<render::Shader>(
        "TransitionOverlay",
        std::vector<render::ShaderProperty>{{TransitionManager::OpacityProperty, render::ShaderPropertyType::Float}});
    auto* overlay = Child(*object, "TransitionOverlay")->AddComponent<render::MeshRenderer>();
    overlay->SetSharedMaterials({render::Material::Create(shader, "TransitionOverlay")});
    flight->transitionMeshRenderer = overlay;

    auto* music = object->AddComponent<media::AudioSource>();
    music->SetPlayOnAwake(false);
    // The clip lasts 8 seconds, and looping covers a flight that takes longer.
    music->SetLoop(true);
    music->SetClip(MusicClip());
    flight->transitionMusic = music;

    spawner.transitionManager = flight;
}

}  // namespace hs
