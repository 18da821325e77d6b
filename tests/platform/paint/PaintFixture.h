#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/paint/CommandDecal.h"
#include "platform/paint/PaintDecal.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/Painter.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace hs::paint::test {

// A square of side 2 in the z = 0 plane, facing -z (towards a decal that
// looks along +z), with uvs spanning 0..1 over it: texel (i, j) of an n x n
// texture sits at x = (2i + 1) / n - 1, y = (2j + 1) / n - 1.
inline std::shared_ptr<render::Mesh> Square() {
    auto mesh = render::Mesh::Create("square");
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    return mesh;
}

struct Target {
    engine::GameObject* object = nullptr;
    PaintableMesh* mesh = nullptr;
    PaintableTexture* texture = nullptr;
    const render::Image& image() const { return texture->Current()->image(); }
};

class PaintTest : public ::testing::Test {
public:
    static constexpr int kSize = 64;

    // The centre of texel (i, j) on the square.
    static Vector3 TexelCentre(int i, int j) {
        return {(2.0f * i + 1) / kSize - 1, (2.0f * j + 1) / kSize - 1, 0};
    }

protected:
    PaintTest() : world(sim.AddWorld("paint")), scope(world) {}

    Target MakeTarget(const std::string& name, std::shared_ptr<render::Mesh> mesh = Square(),
                      Color fill = Color::white) {
        Target t;
        t.object = world.CreateGameObject(name);
        t.object->AddComponent<render::MeshFilter>()->SetSharedMesh(std::move(mesh));
        t.mesh = t.object->AddComponent<PaintableMesh>();
        t.texture = t.object->AddComponent<PaintableTexture>();
        t.texture->width = t.texture->height = kSize;
        t.texture->fill = fill;
        t.mesh->Activate();
        t.texture->Activate();
        return t;
    }

    // A stamp of the given radius at a point, looking along +z.
    CommandDecal Stamp(Vector3 at, float radius, Color color = Color::red) {
        brush.color = color;
        brush.radius = radius;
        std::unique_ptr<CommandDecal> c = brush.BuildCommand(at, Quaternion::identity);
        CommandDecal out = *c;
        return out;
    }

    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    PaintDecal& brush = *world.CreateGameObject("Brush")->AddComponent<PaintDecal>();
};

}  // namespace hs::paint::test
