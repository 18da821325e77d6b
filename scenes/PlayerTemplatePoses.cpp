/*
 * Gives the hider its poses by filling three lists from one table: animator states, static meshes
 * and capsule sizes. The pose index ties them together, so a pose needs the same place in each.
 * Build reuses the body and pose objects if the set already has them, then hands the finished
 * handler to the height manager.
 */
#include "scenes/PlayerTemplatePoses.h"

#include <array>
#include <string>

#include "camouflage/HiderPaintTargets.h"
#include "camouflage/NetworkPosePaintSync.h"
#include "camouflage/NetworkPoseSync.h"
#include "platform/core/Assert.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/render/MeshFilter.h"
#include "player/ColliderHeightManager.h"
#include "player/PosesHandler.h"
#include "scenes/PlayerTemplate.h"

namespace hs {

namespace {

// Balled up, tall and thin, flat, half crouched: each a body of its own
// height and girth, so a pose changes the outline a hunter sees.
constexpr std::array<PlayerTemplatePoses::Pose, PlayerTemplatePoses::PoseCount> kPoses{{
    {0.45f, 0.32f},
    {0.9f, 0.18f},
    {0.25f, 0.4f},
    {0.65f, 0.28f},
}};

constexpr float kPoseClipLength = 1.0f;
constexpr float kWeightChangeSeconds = 0.25f;

// Finds or creates, so the set may arrive with or without these children and never gets a second
// one of the same name.
engine::GameObject& ChildNamed(engine::GameObject& parent, const char* name) {
    if (engine::Transform* found = parent.transform()->Find(name)) return *found->gameObject();
    return *engine::World::Current().CreateGameObject(name, parent.transform());
}

}  // namespace

// The index is checked by at(), which throws when it is out of range. A negative index turns into
// a huge unsigned value and throws as well.
const PlayerTemplatePoses::Pose& PlayerTemplatePoses::PoseAt(int poseIndex) {
    return kPoses.at(static_cast<std::size_t>(poseIndex));
}

void PlayerTemplatePoses::Build(engine::GameObject& root, engine::GameObject& hiderEnsemble,
                                ColliderHeightManager& heights) {
    engine::GameObject& body = ChildNamed(hiderEnsemble, "Body");
    auto* animator = body.GetComponent<media::Animator>();
    if (!animator) animator = body.AddComponent<media::Animator>();
    // The handler addresses this layer by a constant, so the layer must land at exactly that
    // index. Adding another layer earlier would trip the assert.
    const int layer = animator->AddLayer("Pose", 0);
    HS_ASSERT(layer == PosesHandler::PoseLayer, "the body's animator has only its base layer before the poses");
    // States are named by number: the poses are "0" to "3", and the rest state carries NoPose as
    // text. Renaming one breaks the link to its index.
    animator->AddState(layer, std::to_string(PosesHandler::NoPose), kPoseClipLength);
    for (int k = 0; k < PoseCount; ++k) animator->AddState(layer, std::to_string(k), kPoseClipLength, false);

    engine::GameObject& poseObject = ChildNamed(hiderEnsemble, NetworkPosePaintSync::PoseObjectName);
    auto* holder = poseObject.GetComponent<render::MeshFilter>();
    if (!holder) holder = poseObject.AddComponent<render::MeshFilter>();
    poseObject.SetActive(false);  // shown only while posed

    auto* poses = hiderEnsemble.AddComponent<PosesHandler>();
    poses->animator = animator;
    poses->weightChangeDuration = kWeightChangeSeconds;
    poses->poseStickmanMesh = holder;
    poses->playerMesh = &body;
    const PlayerTemplate::CharacterTuning& hider = PlayerTemplate::Hider();
    // The idle body takes slot 0, so pose k lies at k + 1: the flat pose, index 2, is mesh 3. All
    // use the same first two arguments, and only height and radius differ.
    poses->staticMeshes.push_back(HiderPaintTargets::BodyMesh(24, 16, hider.standHeight, hider.radius));
    for (int k = 0; k < PoseCount; ++k) {
        const Pose& pose = kPoses[static_cast<std::size_t>(k)];
        poses->staticMeshes.push_back(HiderPaintTargets::BodyMesh(24, 16, pose.height, pose.radius));
        // Mesh and capsule come from the same entry, so what is seen matches what collides. The
        // centre is half the height, which keeps the pose on the floor: 0.45 high gives 0.225.
        heights.poseColliderHeights.push_back({.poseIndex = k,
                                               .colliderCenter = pose.height / 2,
                                               .colliderHeight = pose.height,
                                               .colliderRadius = pose.radius,
                                               .colliderXZ = {}});
    }
    heights.posesHandler = poses;

    // After the paint sync, which the pose sync clears for a new lobby.
    root.AddComponent<NetworkPoseSync>();
}

}  // namespace hs
