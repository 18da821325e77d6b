/*
 * Exercises shaders, materials and renderers inside a simulated world. The fixture makes that
 * world current before each test, which the static global shader calls depend on. The tests cover
 * how a material orders and defaults its properties, when a renderer gets a private copy of a
 * shared material, and how global values stay apart between worlds.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"

namespace hs::render {
namespace {

class MaterialTest : public ::testing::Test {
protected:
    MaterialTest() : world(sim.AddWorld("render")), scope(world) {}
    // Declaration order matters: the world comes from the simulation and the scope from the world.
    // Destruction runs the other way, so the scope ends while its world still exists.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
};

TEST_F(MaterialTest, PropertiesKeepTheShadersOrderThenTheAddedOnes) {
    auto shader = Shader::Register("Lit", {{"_BaseColor", ShaderPropertyType::Color},
                                           {"_DetailMap", ShaderPropertyType::Texture},
                                           {"_Smoothness", ShaderPropertyType::Float},
                                           {"_BaseMap", ShaderPropertyType::Texture}});
    EXPECT_EQ(Shader::Find("Lit"), shader);
    EXPECT_EQ(Shader::Find("Unlit"), nullptr);

    auto material = Material::Create(shader);
    // The shader does not declare this name; setting it adds the property to the material, after
    // the declared ones.
    material->SetTexture("_Extra", Texture2D::Create(1, 1));
    EXPECT_EQ(material->GetTexturePropertyNames(), (std::vector<std::string>{"_DetailMap", "_BaseMap", "_Extra"}));
    EXPECT_TRUE(material->HasProperty("_Smoothness"));
    EXPECT_FALSE(material->HasProperty("_Tint"));
    // A declared texture that was never set reads as null with a scale of (1, 1).
    EXPECT_EQ(material->GetTexture("_BaseMap"), nullptr);
    EXPECT_EQ(material->GetTextureScale("_BaseMap"), Vector2(1, 1));
    material->SetTextureScale("_BaseMap", {2, 3});
    material->SetTextureOffset("_BaseMap", {0.5f, 0});
    EXPECT_EQ(material->GetTextureScale("_BaseMap"), Vector2(2, 3));
    EXPECT_EQ(material->GetTextureOffset("_BaseMap"), Vector2(0.5f, 0));
    material->SetColor("_BaseColor", Color::red);
    EXPECT_EQ(material->GetColor("_BaseColor"), Color::red);
    // Reading a colour that does not exist gives a default value rather than an error.
    EXPECT_EQ(material->GetColor("_Tint"), Color());
}

TEST_F(MaterialTest, RenderersShareMaterialsUntilOneAsksForItsOwn) {
    auto shared = Material::Create(nullptr, "wall");
    auto* a = world.CreateGameObject("A")->AddComponent<MeshRenderer>();
    auto* b = world.CreateGameObject("B")->AddComponent<MeshRenderer>();
    // The second slot is null on purpose, to show later that copying the materials leaves an empty
    // slot empty.
    a->SetSharedMaterials({shared, nullptr});
    b->SetSharedMaterial(shared);
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());

    // This accessor, unlike sharedMaterial(), gives the renderer its own copy, so the colour
    // written next must not reach the shared material or B.
    auto own = a->material();
    own->SetColor("_Color", Color::blue);
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own);  // the same copy from then on
    EXPECT_EQ(a->materials()[1], nullptr);
    EXPECT_FALSE(shared->HasProperty("_Color"));
    EXPECT_EQ(b->sharedMaterial(), shared);
}

TEST_F(MaterialTest, GlobalsBelongToTheirWorld) {
    Shader::SetGlobalFloat("_Flag", 1);
    EXPECT_EQ(Shader::GetGlobalFloat("_Flag"), 1);
    engine::World& other = sim.AddWorld("other");
    // Must be a named variable: a temporary would end at once and the read below would go to the
    // first world. A float never set in a world reads as 0.
    engine::WorldScope inOther(other);
    EXPECT_EQ(Shader::GetGlobalFloat("_Flag"), 0);
}

}  // namespace
}  // namespace hs::render
