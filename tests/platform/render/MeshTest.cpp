/*
 * Checks mesh data and the baking of skinned meshes, both starting from the small two-part mesh
 * that TwoTriangles() builds. The mesh tests cover sub-mesh order, bounds, rejected indices and
 * the readable flag. The skinning test binds that mesh to two bones, moves one of them and
 * compares the baked vertices with blends worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace hs::render {
namespace {

std::shared_ptr<Mesh> TwoTriangles() {
    auto mesh = Mesh::Create("quad");
    // The last vertex has z = 2, which gives the bounds a depth and makes a mix-up of vertices
    // show.
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 2}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetColors({Color::red, Color::green, Color::blue, Color::white});
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->SetTriangles({0, 2, 3}, 1);
    return mesh;
}

TEST(MeshTest, KeepsSubMeshesInOrderAndItsBounds) {
    auto mesh = TwoTriangles();
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<std::int32_t>{0, 2, 3}));
    EXPECT_EQ(mesh->triangles(), (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh->bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(mesh->bounds().max(), Vector3(1, 1, 2));
    // Two sub-meshes exist, so 2 is the first index out of range. The next two calls fail because
    // two indices do not make a triangle and because 9 is past the four vertices.
    EXPECT_THROW(mesh->GetTriangles(2), ArgumentOutOfRangeException);
    EXPECT_THROW(mesh->SetTriangles({0, 1}, 0), ArgumentException);
    EXPECT_THROW(mesh->SetTriangles({0, 1, 9}, 0), ArgumentException);

    auto collision = mesh->ToCollisionMesh();
    EXPECT_TRUE(collision->IsValid());
    // Both sub-meshes are merged, and the refused calls above must not have changed them. The uv
    // count stays at one per vertex, 4, and not one per triangle corner, 6.
    EXPECT_EQ(collision->triangleCount(), 2);
    EXPECT_EQ(collision->uv.size(), 4u);
}

TEST(MeshTest, AnUnreadableMeshRefusesEveryDataRead) {
    auto mesh = TwoTriangles();
    // The flag is set after the data is in place, so the throws below cannot come from an empty
    // mesh.
    mesh->SetReadable(false);
    EXPECT_THROW(mesh->vertices(), MeshNotReadableException);
    EXPECT_THROW(mesh->uv(), MeshNotReadableException);
    EXPECT_THROW(mesh->colors(), MeshNotReadableException);
    EXPECT_THROW(mesh->GetTriangles(0), MeshNotReadableException);
    EXPECT_THROW(mesh->ToCollisionMesh(), MeshNotReadableException);
    EXPECT_EQ(mesh->vertexCount(), 4);  // counts are not data
}

class SkinnedMeshTest : public ::testing::Test {
protected:
    SkinnedMeshTest() : world(sim.AddWorld("render")), scope(world) {}
    // The scope relies on the world and the world on the simulation, so these must stay in this
    // order to be built and torn down correctly.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

TEST_F(SkinnedMeshTest, BakingPosesTheVerticesByTheirBonesIntoANewReadableMesh) {
    auto* body = world.CreateGameObject("Body");
    // An offset that must not show up in the result: baked vertices are in the body's own frame,
    // so x stays 1 and does not become 11.
    body->transform()->SetPosition({10, 0, 0});
    auto* renderer = body->AddComponent<SkinnedMeshRenderer>();
    auto shared = TwoTriangles();
    // Baking must work from a mesh whose data callers may not read.
    shared->SetReadable(false);
    renderer->SetSharedMesh(shared);

    auto* root = world.CreateGameObject("Root", body->transform());
    root->transform()->SetLocalPosition({0, 0, 0});
    auto* arm = world.CreateGameObject("Arm", body->transform());
    arm->transform()->SetLocalPosition({0, 0, 0});
    renderer->bones = {root->transform(), arm->transform()};
    // Bound where they stand now (the body's frame at the origin of each).
    renderer->bindposes = {root->transform()->worldToLocalMatrix() * body->transform()->localToWorldMatrix(),
                           arm->transform()->worldToLocalMatrix() * body->transform()->localToWorldMatrix()};
    // One weight record per vertex, in vertex order. This one keeps the default bone indices and
    // relies on the first being 0, the root.
    BoneWeight onRoot;
    onRoot.weight = {1, 0, 0, 0};
    BoneWeight half;
    half.boneIndex = {0, 1, 0, 0};
    half.weight = {0.5f, 0.5f, 0, 0};
    BoneWeight onArm;
    onArm.boneIndex = {1, 0, 0, 0};
    onArm.weight = {1, 0, 0, 0};
    renderer->boneWeights = {onRoot, onRoot, half, onArm};

    // Must come after the bind poses are taken. Had they been computed with the arm already
    // raised, they would cancel the lift and the vertices would not move.
    arm->transform()->SetLocalPosition({0, 2, 0});  // the arm moves up by 2
    auto baked = renderer->BakeMesh();
    ASSERT_TRUE(baked->isReadable());
    EXPECT_NE(baked, shared);
    EXPECT_EQ(baked->vertices()[0], Vector3(0, 0, 0));
    // The vertex (1, 1, 0) stays put under the root and goes to (1, 3, 0) under the arm; half of
    // each gives (1, 2, 0).
    EXPECT_EQ(baked->vertices()[2], Vector3(1, 2, 0));  // half of the arm's lift
    EXPECT_EQ(baked->vertices()[3], Vector3(1, 2, 2));
    EXPECT_EQ(baked->uv().size(), 4u);
    EXPECT_EQ(baked->subMeshCount(), 2);

    renderer->bones[1] = nullptr;  // a missing bone leaves its weight out
    // The remaining weight is not scaled back up to 1: 0.5 times (1, 1, 0) is (0.5, 0.5, 0), so
    // the vertex is drawn toward the origin.
    EXPECT_EQ(renderer->BakeMesh()->vertices()[2], Vector3(0.5f, 0.5f, 0));
}

}  // namespace
}  // namespace hs::render
