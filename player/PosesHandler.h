#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/Tween.h"
#include "platform/media/Animator.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

namespace hs {

// A character's poses: pose k is the state named "k" on the animator's pose
// layer; once its layer weight has blended in, the animated body is swapped
// for static mesh k + 1 (entry 0 is the idle mesh paint mode shows). The
// head-room check answers onTryPoseChange and applies the pose when it fits.
class PosesHandler final : public engine::Behaviour {
public:
    static constexpr int PoseLayer = 1;
    static constexpr int NoPose = -1;
    static constexpr int IdleStaticMeshIndex = 0;
    static constexpr float PoseCrossFade = 0.025f;

    // Scene values.
    engine::Ref<media::Animator> animator;
    float weightChangeDuration = 0.25f;
    engine::Ref<render::MeshFilter> poseStickmanMesh;
    engine::Ref<physics::MeshCollider> poseStickmanMeshCollider;  // optional
    std::vector<std::shared_ptr<render::Mesh>> staticMeshes;
    engine::Ref<engine::GameObject> playerMesh;

    engine::SceneEvent<int> onTryPoseChange;
    engine::SceneEvent<int> onPoseChanged;
    engine::SceneEvent<> onPoseReset;

    // Asks for pose `index` (the head-room check answers).
    void SetPose(int index);
    // SetPose only while no pose is set (paint mode's idle mesh).
    void TrySetPose(int index);
    void ApplyPose(int index);
    void SetTriedPose(bool tried, bool correct);
    bool TriedToSetPose() const { return triedToSetPose; }
    bool AppliedCorrectPose() const { return appliedCorrectPose; }
    bool IsPosing() const { return currentPoseIndex >= 0 || isPoseTransitionActive; }
    // Paint mode closed: an unposed character goes back to its animated body.
    void ApplyCurrentPose();
    void E_CharacterAnimation_ShouldResetPose();
    void ShowAnimatedPlayerMesh();

    int CurrentPoseIndex() const { return currentPoseIndex; }
    bool IsPoseTransitionActive() const { return isPoseTransitionActive; }
    bool IsStaticMeshShown() const;
    // Poses that have a static mesh (entries after the idle one).
    int PoseCount() const { return staticMeshes.empty() ? 0 : static_cast<int>(staticMeshes.size()) - 1; }
    const std::vector<engine::Ref<render::Renderer>>& PlayerMeshRenderers() const { return playerMeshRenderers; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void EnsureSetUp();
    void FindRenderers();
    bool TrySetStaticMesh(int entry);
    void ShowStaticMesh(int index);
    void SetStaticMeshShown(bool shown);
    void TweenPoseWeight(float to, bool showStaticOnComplete, int index);

    std::vector<engine::Ref<render::Renderer>> playerMeshRenderers;
    int currentPoseIndex = NoPose;
    bool isPoseTransitionActive = false;
    bool triedToSetPose = false;
    bool appliedCorrectPose = false;
    bool setUp_ = false;
    engine::Tween weightTween;
};

}  // namespace hs
