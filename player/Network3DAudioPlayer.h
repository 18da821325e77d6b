#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TokenBucket.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkTypes.h"
#include "platform/net/Rpc.h"

namespace hs {

// One-shot positional sounds by id, heard on every peer: the owner asks the
// host, the host plays for everyone.
class Network3DAudioPlayer final : public net::NetworkBehaviour {
public:
    struct NetworkSound {
        std::string soundId;
        std::vector<media::AudioClipPtr> clips;
        float volume = 1;
        float minPitch = 1;
        float maxPitch = 1;
        float minDistance = 1;
        float maxDistance = 25;
        media::AudioRolloffMode rolloffMode = media::AudioRolloffMode::Logarithmic;
        float spatialBlend = 1;
        float spread = 0;
        float dopplerLevel = 0;
    };

    // The only sounds an owner may ask for; the others (the shot) are the host's.
    static constexpr const char* FootstepSoundId = "Footstep";
    static constexpr const char* WhistleSoundId = "Whistle";
    // How far from its character an owner's sound may be, in metres: a
    // client sees its character a round trip late.
    static constexpr float MaxRequestDistance = 6;
    // Requests the host takes from one owner: a burst, then a steady rate
    // (running steps come four a second).
    static constexpr int RequestBurst = 8;
    static constexpr float RequestsPerSecond = 6;
    // A pitch nearer 0 would hold the sound still forever.
    static constexpr float MinPitchMagnitude = 0.05f;
    static constexpr float LifetimeMargin = 0.25f;

    std::vector<NetworkSound> sounds;
    engine::Ref<engine::Transform> audioObjectsParent;

    void Play3DAudio(const std::string& soundId, Vector3 position, float volumeFactor = 1);
    void HostPlay3DAudio(const std::string& soundId, Vector3 position, float volumeFactor);
    void PlayLocal3DAudio(const std::string& soundId, Vector3 position, float volumeFactor);
    bool HasSound(std::string_view soundId) const;
    // The first sound with exactly this id; warns when there is none.
    const NetworkSound* GetSound(std::string_view soundId) const;
    media::AudioClipPtr GetRandomClip(const NetworkSound& sound);
    // Seconds a sound object lives: the clip at that pitch, plus a margin.
    static float SoundLifetime(float clipLength, float pitch);

    // --- What tests read.
    int localPlayCount() const { return localPlayCount_; }
    // Host: owner requests dropped (wrong id, place or rate).
    int refusedRequestCount() const { return refusedRequestCount_; }

    net::Rpc<net::NetworkString<64>, Vector3, float> RPC_RequestPlay3DAudio{
        *this,
        "RPC_RequestPlay3DAudio",
        net::RpcSources::InputAuthority,
        net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo& info, const net::NetworkString<64>& id, Vector3 position, float factor) {
            OnRequestPlay3DAudio(info, id.Value(), position, factor);
        },
        net::RpcOptions{.InvokeLocal = true, .Reliable = true, .TickAligned = true}};
    net::Rpc<net::NetworkString<64>, Vector3, float> RPC_Play3DAudioForEveryone{
        *this,
        "RPC_Play3DAudioForEveryone",
        net::RpcSources::StateAuthority,
        net::RpcTargets::All,
        [this](const net::RpcInfo&, const net::NetworkString<64>& id, Vector3 position, float factor) {
            PlayLocal3DAudio(id.Value(), position, factor);
        },
        net::RpcOptions{.InvokeLocal = true, .Reliable = true, .TickAligned = true}};

private:
    bool IsNetworked() const;
    void OnRequestPlay3DAudio(const net::RpcInfo& info, const std::string& soundId, Vector3 position, float factor);
    bool IsNearSender(Vector3 position) const;
    void Refuse(const std::string& why);

    TokenBucket requests{RequestBurst, RequestsPerSecond};
    bool refusalWarned = false;
    int localPlayCount_ = 0;
    int refusedRequestCount_ = 0;
};

}  // namespace hs
