/*
 * Moves a character between its animated body and a static pose mesh. A pose request only raises
 * an event; ApplyPose does the work, blending the animator's pose layer up and, when that blend
 * completes, hiding the body's renderers and showing the mesh. Reset and leaving paint mode take
 * the reverse path: body back first, then the layer weight down to 0. All blends share one tween,
 * and the current index and the transition flag together decide whether the character counts as
 * posing.
 */
#include "player/PosesHandler.h"

#include <string>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TweenManager.h"

namespace hs {

namespace {

// One tween target per handler, so a new blend replaces a running one.
constexpr const char* kWeightProperty = "PoseLayerWeight";

}  // namespace

void PosesHandler::Awake() { EnsureSetUp(); }

// A handler on a set that was never shown can be asked for poses before it
// wakes (the networked slot is applied at spawn); it sets itself up first.
void PosesHandler::EnsureSetUp() {
    if (setUp_) return;
    setUp_ = true;
    FindRenderers();
    // The idle mesh is loaded while its holder is hidden, so whoever shows the holder before a
    // first pose finds a mesh in it.
    TrySetStaticMesh(IdleStaticMeshIndex);
    SetStaticMeshShown(false);
}

void PosesHandler::OnDestroy() {
    weightTween.Kill(false);
    onTryPoseChange.RemoveAllListeners();
    onPoseChanged.RemoveAllListeners();
    onPoseReset.RemoveAllListeners();
}

// Collects the renderers that are switched off while a static mesh stands in for the body. The
// stickman and its children are left out, or showing the mesh would hide it too.
void PosesHandler::FindRenderers() {
    playerMeshRenderers.clear();
    const engine::GameObject* stickman = poseStickmanMesh ? poseStickmanMesh->gameObject() : nullptr;
    auto collect = [&](const engine::GameObject& root) {
        for (render::Renderer* r : root.GetComponentsInChildren<render::Renderer>(true)) {
            const engine::GameObject* owner = r->gameObject();
            if (stickman && (owner == stickman || owner->transform()->IsChildOf(stickman->transform()))) continue;
            playerMeshRenderers.emplace_back(r);
        }
    };
    if (const engine::GameObject* body = playerMesh.Get()) collect(*body);
    // Falls back to this whole object when playerMesh is unset or yields no renderer.
    if (playerMeshRenderers.empty()) collect(*gameObject());
}

bool PosesHandler::IsStaticMeshShown() const {
    const render::MeshFilter* holder = poseStickmanMesh.Get();
    return holder && holder->gameObject()->activeSelf();
}

void PosesHandler::SetStaticMeshShown(bool shown) {
    if (render::MeshFilter* holder = poseStickmanMesh.Get()) holder->gameObject()->SetActive(shown);
}

void PosesHandler::ShowAnimatedPlayerMesh() {
    SetStaticMeshShown(false);
    for (const engine::Ref<render::Renderer>& r : playerMeshRenderers)
        if (render::Renderer* renderer = r.Get()) renderer->SetEnabled(true);
}

bool PosesHandler::TrySetStaticMesh(int entry) {
    render::MeshFilter* holder = poseStickmanMesh.Get();
    if (!holder) {
        Log::Warning("Pose stickman mesh is not assigned.");
        return false;
    }
    // With five meshes the valid entries are 0 to 4, so pose 3 (entry 4) is the last that can be
    // shown. On failure the holder and its collider keep their previous mesh.
    if (entry < 0 || entry >= static_cast<int>(staticMeshes.size()) || !staticMeshes[static_cast<std::size_t>(entry)]) {
        Log::Warning(Format("Static pose mesh is missing at index {0}.", entry));
        return false;
    }
    const std::shared_ptr<render::Mesh>& mesh = staticMeshes[static_cast<std::size_t>(entry)];
    holder->SetSharedMesh(mesh);
    if (physics::MeshCollider* collider = poseStickmanMeshCollider.Get()) collider->SetSharedMesh(mesh->ToCollisionMesh());
    Log::Info(Format("Static Mesh Set: {0}", entry));
    return true;
}

void PosesHandler::SetPose(int index) {
    EnsureSetUp();
    onTryPoseChange.Invoke(index);
}

void PosesHandler::TrySetPose(int index) {
    if (currentPoseIndex != NoPose) {
        Log::Info(Format("already has a pose {0}, going to paint Mode", currentPoseIndex));
        return;
    }
    Log::Info(Format("Trying to set pose: {0}, going to paint Mode", index));
    SetPose(index);
}

void PosesHandler::SetTriedPose(bool tried, bool correct) {
    triedToSetPose = tried;
    appliedCorrectPose = correct;
}

void PosesHandler::ApplyPose(int index) {
    EnsureSetUp();
    // A repeated request neither restarts a running blend nor replaces a mesh already on show. The
    // same index goes through again if neither holds.
    if (index == currentPoseIndex && (isPoseTransitionActive || IsStaticMeshShown())) return;
    currentPoseIndex = index;
    isPoseTransitionActive = true;
    ShowAnimatedPlayerMesh();
    // For index 2 the weight runs to 1 while state "2" fades in, and completion then shows static
    // mesh 3.
    TweenPoseWeight(1, true, index);
    if (media::Animator* a = animator.Get()) a->CrossFade(std::to_string(index), PoseCrossFade, PoseLayer);
    onPoseChanged.Invoke(index);
}

// The blend towards pose `index` ended: its static mesh replaces the body.
void PosesHandler::ShowStaticMesh(int index) {
    // The body is hidden only once the mesh is in place, so a missing mesh leaves the animated
    // body visible.
    if (TrySetStaticMesh(index + 1)) {
        for (const engine::Ref<render::Renderer>& r : playerMeshRenderers)
            if (render::Renderer* renderer = r.Get()) renderer->SetEnabled(false);
        SetStaticMeshShown(true);
    } else if (index == currentPoseIndex) {
        // Gives up the pose that has no mesh, unless a different one has become current.
        currentPoseIndex = NoPose;
    }
    isPoseTransitionActive = false;
}

void PosesHandler::TweenPoseWeight(float to, bool showStaticOnComplete, int index) {
    // A running blend stops without its completion, so a pose dropped
    // mid-blend never shows its mesh afterwards.
    weightTween.Kill(false);
    // The callbacks hold Refs and check them at each use, since the handler or animator may be
    // gone by the time they run.
    engine::Ref<PosesHandler> self(this);
    engine::Ref<media::Animator> target = animator;
    weightTween = engine::TweenManager::Of(world()).To(
        [target] { return target ? target->GetLayerWeight(PoseLayer) : 0.0f; },
        [target](float w) {
            if (media::Animator* a = target.Get()) a->SetLayerWeight(PoseLayer, w);
        },
        to, weightChangeDuration > 0 ? weightChangeDuration : 0, engine::TweenTarget{engine::Ref<engine::Object>(this), kWeightProperty});
    if (showStaticOnComplete)
        weightTween.OnComplete([self, index] {
            if (PosesHandler* h = self.Get()) h->ShowStaticMesh(index);
        });
}

void PosesHandler::ApplyCurrentPose() {
    isPoseTransitionActive = false;
    // A set pose survives leaving paint mode; only an unposed character is blended back.
    if (currentPoseIndex != NoPose) return;
    ShowAnimatedPlayerMesh();
    TweenPoseWeight(0, false, NoPose);
}

void PosesHandler::E_CharacterAnimation_ShouldResetPose() {
    EnsureSetUp();
    Log::Info("Reset Pose Animation");
    // State is cleared before onPoseReset is raised, so its listeners already see an unposed
    // character.
    currentPoseIndex = NoPose;
    isPoseTransitionActive = false;
    ShowAnimatedPlayerMesh();
    TrySetStaticMesh(IdleStaticMeshIndex);
    // Also stops a blend still running towards a pose, whose completion would otherwise hide the
    // body again.
    TweenPoseWeight(0, false, NoPose);
    if (media::Animator* a = animator.Get()) a->CrossFade(std::to_string(NoPose), PoseCrossFade, PoseLayer);
    onPoseReset.Invoke();
}

}  // namespace hs
