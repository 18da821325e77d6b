/*
 * Gives a hider two paintable objects that share one tube mesh but have a texture each, and puts
 * the paint sync on the player's root. Build makes them under the names that NetworkPosePaintSync
 * declares. PaintDab then asks the sync for the pose pair and submits a decal command to it in
 * world space.
 */
#include "camouflage/HiderPaintTargets.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "camouflage/NetworkPosePaintSync.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/Painter.h"

namespace hs {

namespace {

// Equal to BodyMesh's default radius, which Build uses, so that PaintDab's point lies on the
// surface. Change the two together.
constexpr float kRadius = 0.25f;

// The paintable pair on `object`; the texture goes into the object's
// renderer, when it has one, so the paint is what it shows.
void MakePaintable(engine::GameObject& object, const std::shared_ptr<render::Mesh>& mesh) {
    object.AddComponent<paint::PaintableMesh>()->SetMesh(mesh);
    auto* texture = object.AddComponent<paint::PaintableTexture>();
    texture->width = texture->height = HiderPaintTargets::TextureSize;
}

// Takes the child that Find returns, or makes one, so the result always refers to an object.
engine::GameObject& ChildNamed(engine::GameObject& parent, const char* name) {
    if (engine::Transform* found = parent.transform()->Find(name)) return *found->gameObject();
    return *engine::World::Current().CreateGameObject(name, parent.transform());
}

}  // namespace

// Both counts must be above zero, as they divide the angle and the uvs. The defaults give 25 x 17
// = 425 vertices and 768 triangles; the extra column closes the seam with u = 1.
std::shared_ptr<render::Mesh> HiderPaintTargets::BodyMesh(int around, int up, float height, float radius) {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    for (int j = 0; j <= up; ++j) {
        for (int i = 0; i <= around; ++i) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(around);
            const float v = static_cast<float>(j) / static_cast<float>(up);
            vertices.emplace_back(radius * std::sin(a), height * v, radius * std::cos(a));
            uv.emplace_back(static_cast<float>(i) / static_cast<float>(around), v);
        }
    }
    std::vector<std::int32_t> triangles;
    for (int j = 0; j < up; ++j) {
        for (int i = 0; i < around; ++i) {
            // Rows are around + 1 vertices apart: with 24 around, j = 1 and i = 0 give a = 25 and
            // b = 50, so the triangles are 25, 51, 50 and 25, 26, 51.
            const int a = j * (around + 1) + i, b = a + around + 1;
            triangles.insert(triangles.end(), {a, b + 1, b, a, a + 1, b + 1});  // outward faces
        }
    }
    auto mesh = render::Mesh::Create("HiderBody");
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(triangles), 0);
    return mesh;
}

// Meant to run once per player: the components are added without looking for earlier ones.
void HiderPaintTargets::Build(engine::GameObject& root, engine::GameObject& hiderEnsemble) {
    const std::shared_ptr<render::Mesh> mesh = BodyMesh();
    MakePaintable(ChildNamed(hiderEnsemble, NetworkPosePaintSync::PoseObjectName), mesh);
    // The animated body's copy sits with the body the set animates.
    engine::GameObject& body = ChildNamed(hiderEnsemble, "Body");
    MakePaintable(*engine::World::Current().CreateGameObject(NetworkPosePaintSync::AnimatedObjectName, body.transform()),
                  mesh);
    root.AddComponent<NetworkPosePaintSync>();
}

bool HiderPaintTargets::PaintDab(NetworkPosePaintSync& sync, float height, Color color) {
    paint::PaintableTexture* texture = sync.PoseTexture();
    paint::PaintableMesh* mesh = sync.PoseMesh();
    if (!texture || !mesh) return false;
    engine::Transform* pose = texture->transform();
    const Vector3 at = pose->TransformPoint(Vector3{0, height, kRadius});
    // The half turn makes forward point from the surface to the tube's axis. For an unmoved pose
    // and height 0.5 the dab sits at (0, 0.5, 0.25) and faces (0, 0, -1).
    const Quaternion facing = pose->rotation() * Quaternion::AngleAxis(180, Vector3::up);
    paint::CommandDecal command;
    command.SetLocation(at);
    // The scale goes straight into the world matrix, so the dab keeps its size whatever the pose's
    // own scale.
    command.matrix = Matrix4x4::TRS(at, facing, Vector3{0.08f, 0.08f, 0.2f});
    command.direction = facing * Vector3::forward;
    command.color = color;
    return paint::Painter::Submit(command, *mesh, *texture);
}

}  // namespace hs
