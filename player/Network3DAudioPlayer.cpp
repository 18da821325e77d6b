/*
 * Plays positional one-shot sounds, either on this peer alone or on all peers through the host. An
 * owner's Play3DAudio sends a request, OnRequestPlay3DAudio checks it on the host, and the
 * broadcast makes each peer run PlayLocal3DAudio, which picks its own random clip and pitch.
 * HostPlay3DAudio joins at the broadcast and skips the id, distance and rate checks. Without a
 * valid network object Play3DAudio plays locally at once.
 */
#include "player/Network3DAudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"

namespace hs {

namespace {
bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

bool Network3DAudioPlayer::IsNetworked() const { return Object() != nullptr && Object()->IsValid(); }

void Network3DAudioPlayer::Play3DAudio(const std::string& soundId, Vector3 position, float volumeFactor) {
    if (!IsNetworked()) {
        PlayLocal3DAudio(soundId, position, volumeFactor);
        return;
    }
    // Peers that do not own the object drop out silently, so a call made on several peers yields
    // one request.
    if (!HasInputAuthority()) return;
    // The message carries finite floats only.
    if (!IsFinite(position) || !std::isfinite(volumeFactor)) return;
    RPC_RequestPlay3DAudio(net::NetworkString<64>(soundId), position, volumeFactor);
}

void Network3DAudioPlayer::HostPlay3DAudio(const std::string& soundId, Vector3 position, float volumeFactor) {
    if (!IsNetworked() || !HasStateAuthority()) return;
    if (!IsFinite(position) || !std::isfinite(volumeFactor)) return;
    RPC_Play3DAudioForEveryone(net::NetworkString<64>(soundId), position, volumeFactor);
}

// An owner asks only for its own steps and whistle, where its character
// is, no louder than the sound is made, and no faster than it walks.
void Network3DAudioPlayer::OnRequestPlay3DAudio(const net::RpcInfo&, const std::string& soundId, Vector3 position,
                                                float factor) {
    if (!IsNetworked() || !HasStateAuthority()) return;
    if (soundId != FootstepSoundId && soundId != WhistleSoundId) return Refuse("a sound it may not ask for");
    if (!IsFinite(position) || !std::isfinite(factor) || !IsNearSender(position))
        return Refuse("a sound away from its character");
    // The token is taken last, so a request refused for its id or place costs none. Eight may come
    // at once, then one about every 0.17 seconds; unscaled time keeps the refill independent of
    // the game's time scale.
    if (!requests.TryTake(world().time().unscaledTime)) return Refuse("sounds too fast");
    // An allowed id missing from the sound list ends here with GetSound's warning. It has used a
    // token but is not counted as refused.
    if (GetSound(soundId) == nullptr) return;
    // A factor of 1.5 goes out as 1, and -0.2 as 0.
    RPC_Play3DAudioForEveryone(net::NetworkString<64>(soundId), position, std::clamp(factor, 0.0f, 1.0f));
}

bool Network3DAudioPlayer::IsNearSender(Vector3 position) const {
    // The object's own transform is the fallback; when the spawner has a controller for its
    // current state, the distance is measured from the transform that controller moves.
    const engine::Transform* character = transform();
    if (const PlayerSpawner* spawner = GetComponent<PlayerSpawner>())
        if (const ThirdPersonController* controller = spawner->GetController(spawner->NetworkedPlayerState()))
            character = controller->MovementTransform();
    return (position - character->position()).sqrMagnitude() <= MaxRequestDistance * MaxRequestDistance;
}

void Network3DAudioPlayer::Refuse(const std::string& why) {
    ++refusedRequestCount_;
    // Every refusal is counted, but only the first is logged, so a stream of bad requests cannot
    // flood the log.
    if (refusalWarned) return;
    refusalWarned = true;
    Log::Warning("Network3DAudioPlayer: dropped a request from " + InputAuthority().ToString() + " for " + why +
                 "; further ones are dropped quietly.");
}

bool Network3DAudioPlayer::HasSound(std::string_view soundId) const {
    return std::any_of(sounds.begin(), sounds.end(), [&](const NetworkSound& s) { return s.soundId == soundId; });
}

const Network3DAudioPlayer::NetworkSound* Network3DAudioPlayer::GetSound(std::string_view soundId) const {
    for (const NetworkSound& s : sounds)
        if (s.soundId == soundId) return &s;
    Log::Warning("Network3DAudioPlayer: Sound not found: " + std::string(soundId));
    return nullptr;
}

media::AudioClipPtr Network3DAudioPlayer::GetRandomClip(const NetworkSound& sound) {
    if (sound.clips.empty()) return nullptr;
    const int index = world().random().Range(0, static_cast<int>(sound.clips.size()));
    // The clamp keeps the index valid even if the upper bound were drawn: with three clips, 3
    // becomes 2.
    return sound.clips[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(sound.clips.size()) - 1))];
}

// A slower pitch stretches the clip: 2 seconds at pitch 0.5 gives 4.25, and at -2 gives 1.25,
// since only the magnitude counts. A non-finite pitch is treated as 1.
float Network3DAudioPlayer::SoundLifetime(float clipLength, float pitch) {
    const float magnitude = std::isfinite(pitch) ? std::max(std::fabs(pitch), MinPitchMagnitude) : 1.0f;
    return std::max(0.0f, clipLength) / magnitude + LifetimeMargin;
}

void Network3DAudioPlayer::PlayLocal3DAudio(const std::string& soundId, Vector3 position, float volumeFactor) {
    const NetworkSound* sound = GetSound(soundId);
    if (sound == nullptr || sound->clips.empty()) return;
    media::AudioClipPtr clip = GetRandomClip(*sound);
    if (!clip) return;
    float pitch = world().random().Range(sound->minPitch, sound->maxPitch);
    if (!std::isfinite(pitch)) pitch = 1;
    // Keeps the sign, so -0.01 becomes -0.05 and not a forward pitch.
    if (std::fabs(pitch) < MinPitchMagnitude) pitch = std::copysign(MinPitchMagnitude, pitch);

    // Each play gets its own object, so overlapping sounds do not cut each other off.
    engine::GameObject* object = world().CreateGameObject("3D Audio - " + soundId, audioObjectsParent.Get());
    object->transform()->SetPosition(position);
    auto* source = object->AddComponent<media::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetClip(clip);
    // The factor is not clamped here; only the owner's request path limits it to 1.
    source->SetVolume(sound->volume * volumeFactor);
    source->SetPitch(pitch);
    source->SetSpatialBlend(sound->spatialBlend);
    source->SetSpread(sound->spread);
    source->SetDopplerLevel(sound->dopplerLevel);
    source->SetMinDistance(sound->minDistance);
    source->SetMaxDistance(sound->maxDistance);
    source->SetRolloffMode(sound->rolloffMode);
    source->SetLoop(false);
    source->Play();
    ++localPlayCount_;
    // The pitch is read back from the source, so the lifetime follows the value it actually holds.
    world().Destroy(object, SoundLifetime(clip->length(), source->pitch()));
}

}  // namespace hs
