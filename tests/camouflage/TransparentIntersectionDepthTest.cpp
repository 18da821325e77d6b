/*
 * Checks how surfaces are tagged for the transparent depth pass and what that pass records. A
 * marker adds a rendering layer bit to renderers that use given materials; the feature then draws
 * the tagged transparent renderers into a depth texture and sets a global float that says whether
 * the texture is valid for the camera. The fixture fills the camera data and culling results by
 * hand, and the tests read the recorded graph and the shader globals after RenderCamera.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "camouflage/Scripts/Rendering/IntersectionSurfaceMarker.h"
#include "camouflage/Scripts/Rendering/TransparentIntersectionDepthFeature.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace hs::Rendering {
namespace {

using render::CameraType;
using render::GraphicsFormat;
using render::Material;
using render::RecordedCommand;
using render::Renderer;
using render::Shader;
using Feature = TransparentIntersectionDepthFeature;
using Pass = Feature::TransparentDepthPass;

class DepthPassTest : public ::testing::Test {
protected:
    DepthPassTest() : world(sim.AddWorld("render")), scope(world) {
        // Shaders are registered with the current world, so the scope must already be in place,
        // and this has to happen before a feature looks the shader up by name.
        Shader::Register(Feature::DepthShaderName, {});
        camera.cameraTargetDescriptor.width = 640;
        camera.cameraTargetDescriptor.height = 360;
        // The far plane is also the value the depth texture is cleared to, which the tests expect
        // back as 300.
        camera.farClipPlane = 300;
    }

    Renderer* Add(const char* name, int queue, std::uint32_t layers, std::shared_ptr<Material> material = nullptr) {
        auto* r = world.CreateGameObject(name)->AddComponent<render::MeshRenderer>();
        // A fresh material per renderer keeps the queue set below from changing another renderer
        // that shares it.
        if (!material) material = Material::Create();
        material->renderQueue = queue;
        r->SetSharedMaterials({material});
        r->renderingLayerMask = layers;
        // No culling runs here: a renderer is visible to the pass because it is put in this list.
        culling.visibleRenderers.push_back(r);
        return r;
    }

    // Adding the feature to the renderer also runs its Create, so the pass and the material, or
    // the log error, exist on return. The caller's shared pointer keeps the feature alive after
    // the renderer is gone.
    std::shared_ptr<Feature> AddFeature() {
        auto made = std::make_shared<Feature>();
        renderer.emplace();
        renderer->AddFeature(made);
        return made;
    }

    float Flag() { return Shader::GetGlobalFloat(Feature::DepthAvailableId); }

    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    // Optional, so that a test can destroy the renderer early and look at what its features did.
    std::optional<render::ScriptableRenderer> renderer;
    render::CameraData camera;
    // The first value marks the results as valid; a default CullingResults stands for a camera
    // without any.
    render::CullingResults culling{true, {}};
};

TEST_F(DepthPassTest, MarkersTagRenderersUsingTheirMaterialsKeepingTheOtherLayers) {
    auto glass = Material::Create(nullptr, "Glass");
    engine::GameObject* root = world.CreateGameObject("Window");
    // While the object is inactive a new marker does not wake, which gives the test time to set
    // its fields before the tagging runs.
    root->SetActive(false);  // the marker wakes with its object
    auto* both = world.CreateGameObject("Frame", root->transform())->AddComponent<render::MeshRenderer>();
    // The matching material is in the second slot, so a check of the first slot alone would miss
    // this renderer.
    both->SetSharedMaterials({Material::Create(nullptr, "Wood"), glass});
    both->renderingLayerMask = 0b101;
    engine::GameObject* hidden = world.CreateGameObject("Pane", root->transform());
    auto* inactive = hidden->AddComponent<render::MeshRenderer>();
    inactive->SetSharedMaterials({glass});
    hidden->SetActive(false);
    auto* other = world.CreateGameObject("Sill", root->transform())->AddComponent<render::MeshRenderer>();
    other->SetSharedMaterials({Material::Create(nullptr, "Stone")});

    struct Case {
        const char* what;
        int index;
        std::uint32_t bit;
    };
    // The index wraps at 32 layers: 40 - 32 = 8. Index 31 is the top bit, which needs the unsigned
    // 1u to be shifted safely into place.
    const Case cases[] = {{"the default index", 8, 1u << 8}, {"an index of 40 is layer 8", 40, 1u << 8},
                          {"an index of 31", 31, 1u << 31}};
    for (const Case& c : cases) {
        // Tagging adds bits to the mask, so the masks are reset or a bit from the last case could
        // hide a failure. For index 8 the expected mask is 0b101 plus 256, which is 261.
        both->renderingLayerMask = 0b101;
        inactive->renderingLayerMask = 1;
        other->renderingLayerMask = 1;
        auto* marker = root->AddComponent<IntersectionSurfaceMarker>();
        marker->surfaceMaterials = {glass};
        marker->renderingLayerIndex = c.index;
        root->SetActive(true);
        EXPECT_EQ(both->renderingLayerMask, 0b101u | c.bit) << c.what;
        EXPECT_EQ(inactive->renderingLayerMask, 1u | c.bit) << c.what;
        EXPECT_EQ(other->renderingLayerMask, 1u) << c.what;
        // An object accepts one marker at a time, so this one must go before the next case adds
        // its own.
        engine::DestroyImmediate(marker);
        root->SetActive(false);
    }
    // Without materials nothing is tagged; a second marker on one object is refused.
    both->renderingLayerMask = 1;
    auto* empty = root->AddComponent<IntersectionSurfaceMarker>();
    root->SetActive(true);
    EXPECT_EQ(both->renderingLayerMask, 1u);
    EXPECT_NE(empty, nullptr);
    // Captures the log during the refused add, which returns null.
    LogCapture quiet(world.logger());
    EXPECT_EQ(root->AddComponent<IntersectionSurfaceMarker>(), nullptr);
}

TEST_F(DepthPassTest, OnlyTheCamerasTheSettingsIncludeRunThePassTheOthersGetTheFlagZero) {
    auto feature = AddFeature();
    Add("Glass", 3000, 1u << 8);
    struct Case {
        CameraType type;
        bool includeGame, includeSceneView, runs;
    };
    const Case cases[] = {
        {CameraType::Game, true, true, true},         {CameraType::Game, false, true, false},
        {CameraType::SceneView, true, true, true},    {CameraType::SceneView, true, false, false},
        {CameraType::SceneView, false, true, true},   {CameraType::Reflection, true, true, false},
        {CameraType::Preview, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        feature->settings.includeGameCameras = c.includeGame;
        feature->settings.includeSceneViewCameras = c.includeSceneView;
        // The flag starts at the opposite of the expected value, so the check passes only if this
        // frame wrote it.
        Shader::SetGlobalFloat(Feature::DepthAvailableId, c.runs ? 0.0f : 1.0f);
        camera.cameraType = c.type;
        const render::RenderGraph& graph = renderer->RenderCamera(camera, culling);
        EXPECT_EQ(graph.passes().size(), c.runs ? 1u : 0u);
        EXPECT_EQ(Flag(), c.runs ? 1.0f : 0.0f);
    }
}

TEST_F(DepthPassTest, TheRecordedPassDrawsTheTaggedTransparentSurfacesIntoAFarClearedFloatTexture) {
    auto feature = AddFeature();
    // The glass carries an extra layer bit, so the filter has to test for a shared bit and not for
    // equal masks. The wall fails on its queue and the water on its layer.
    Renderer* glass = Add("Glass", 3000, (1u << 8) | 1u);
    Add("Wall", 2000, 1u << 8);  // opaque
    Add("Water", 3000, 1u);      // not tagged
    for (auto precision : {Feature::DepthPrecision::Float32, Feature::DepthPrecision::Float16}) {
        SCOPED_TRACE(static_cast<int>(precision));
        feature->settings.depthPrecision = precision;
        const render::RenderGraph& graph = renderer->RenderCamera(camera, culling);
        ASSERT_EQ(graph.passes().size(), 1u);
        const render::RecordedPass& pass = graph.passes()[0];
        EXPECT_EQ(pass.name, Pass::ProfilerTag);
        EXPECT_EQ(pass.profilingSampler, Pass::ProfilerTag);
        // The texture is read through a shader global, a use the graph cannot see, so it would be
        // free to drop a pass that allowed culling. Setting the flag inside the pass also needs
        // permission to change global state.
        EXPECT_FALSE(pass.allowPassCulling);
        EXPECT_TRUE(pass.allowGlobalStateModification);

        ASSERT_EQ(pass.colorAttachments.size(), 1u);
        EXPECT_EQ(pass.colorAttachments[0].first, 0);
        const render::TextureDesc& color = graph.GetTextureDesc(pass.colorAttachments[0].second);
        EXPECT_EQ(color.name, Pass::DepthTextureId);
        EXPECT_EQ(color.width, 640);
        EXPECT_EQ(color.height, 360);
        EXPECT_EQ(color.colorFormat, precision == Feature::DepthPrecision::Float32 ? GraphicsFormat::R32_SFloat
                                                                                   : GraphicsFormat::R16_SFloat);
        // Point filtering matters for depth: a blend of two neighbouring distances would lie on
        // neither surface.
        EXPECT_EQ(color.filterMode, render::FilterMode::Point);
        EXPECT_EQ(color.wrapMode, render::TextureWrapMode::Clamp);
        EXPECT_FALSE(color.useMipMap);
        EXPECT_EQ(color.msaaSamples, 1);
        EXPECT_FALSE(color.bindTextureMS);
        EXPECT_TRUE(color.clearBuffer);
        // Clearing to the far plane lets pixels without a tagged surface read as farthest away. A
        // clear to 0 would read as a surface at the camera.
        EXPECT_EQ(color.clearColor.r, 300);
        // A separate depth buffer does the depth test, while the colour texture carries the value
        // that shaders read later.
        const render::TextureDesc& depth = graph.GetTextureDesc(pass.depthAttachment);
        EXPECT_EQ(depth.name, Pass::DepthAttachmentName);
        EXPECT_EQ(depth.depthBufferBits, 24);
        EXPECT_TRUE(depth.clearBuffer);

        ASSERT_EQ(pass.rendererLists.size(), 1u);
        const render::RendererListParams& params = graph.GetRendererListParams(pass.rendererLists[0]);
        EXPECT_EQ(params.drawSettings.shaderTagIds,
                  (std::vector<std::string>{"UniversalForward", "UniversalForwardOnly", "SRPDefaultUnlit"}));
        // The override replaces each surface's own material, so the tags above just decide which
        // renderers qualify. The opaque sort flags are used although the surfaces are transparent,
        // as no blending order is needed.
        EXPECT_EQ(params.drawSettings.overrideMaterial, feature->depthMaterial());
        EXPECT_EQ(params.drawSettings.overrideMaterialPassIndex, 0);
        EXPECT_EQ(params.drawSettings.sorting, camera.defaultOpaqueSortFlags);
        EXPECT_EQ(params.filteringSettings.renderQueueRange.lowerBound, render::RenderQueueRange::transparent().lowerBound);
        EXPECT_EQ(params.filteringSettings.renderingLayerMask, 1u << 8);
        const auto& drawn = graph.GetRenderers(pass.rendererLists[0]);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].Get(), glass);

        // The order is part of the contract: the flag is set after the draw, so it never announces
        // a texture that has not been drawn.
        ASSERT_EQ(pass.executed.size(), 2u);
        EXPECT_EQ(pass.executed[0].kind, RecordedCommand::Kind::DrawRendererList);
        EXPECT_EQ(pass.executed[1].kind, RecordedCommand::Kind::SetGlobalFloat);
        EXPECT_EQ(Flag(), 1);
        auto texture = Shader::GetGlobalTexture(Pass::DepthTextureId);
        ASSERT_NE(texture, nullptr);
        // The corner still holds the clear value, which shows that the clear reached the image
        // behind the global texture.
        EXPECT_EQ(texture->image().Get(0, 0).r, 300);
    }
    // Changed settings reach the pass on the next frame.
    feature->settings.renderingLayerMask = 1u;
    const render::RenderGraph& graph = renderer->RenderCamera(camera, culling);
    EXPECT_EQ(graph.GetRenderers(graph.passes()[0].rendererLists[0]).size(), 2u);  // the glass and the water
}

TEST_F(DepthPassTest, WithoutCullingResultsThePassHasNoWorkAndTheFlagIsZero) {
    AddFeature();
    Add("Glass", 3000, 1u << 8);
    // A normal frame first raises the flag to 1, so the later 0 has to come from the frame without
    // culling results.
    renderer->RenderCamera(camera, culling);
    ASSERT_EQ(Flag(), 1);
    const render::RenderGraph& graph = renderer->RenderCamera(camera, render::CullingResults{});
    // The pass is still added to the graph but declares no attachments and runs no commands; the
    // flag is lowered all the same.
    ASSERT_EQ(graph.passes().size(), 1u);
    EXPECT_TRUE(graph.passes()[0].colorAttachments.empty());
    EXPECT_FALSE(graph.passes()[0].depthAttachment.IsValid());
    EXPECT_TRUE(graph.passes()[0].executed.empty());
    EXPECT_EQ(Flag(), 0);  // last frame's texture is not this frame's
}

TEST_F(DepthPassTest, AMissingShaderIsLoggedOncePerCreateAndEveryCameraGetsTheFlagZero) {
    // A fresh World has no depth shader registered.
    engine::World& bare = sim.AddWorld("bare");
    engine::WorldScope bareScope(bare);
    // The capture must exist before the feature is added, because the error is logged while the
    // feature is being created.
    LogCapture bareLog(bare.logger());
    auto feature = AddFeature();
    EXPECT_EQ(bareLog.Count(LogLevel::Error,
                            "Required shader 'Hidden/VireLonta/Intersection Transparent Depth' was not found."),
              1);
    EXPECT_EQ(feature->pass(), nullptr);
    for (CameraType type : {CameraType::Game, CameraType::SceneView}) {
        // Raised by hand so that the 0 below must have been written for this camera, even though
        // there is no pass to run.
        Shader::SetGlobalFloat(Feature::DepthAvailableId, 1);
        camera.cameraType = type;
        EXPECT_TRUE(renderer->RenderCamera(camera, culling).passes().empty());
        EXPECT_EQ(Shader::GetGlobalFloat(Feature::DepthAvailableId), 0);
    }
    // Every Create looks the shader up again, so a second call logs a second error and the total
    // becomes 2.
    feature->Create();
    EXPECT_EQ(bareLog.Count(LogLevel::Error, "Required shader"), 2);
    // An assigned shader needs no lookup.
    feature->settings.depthShader = std::make_shared<Shader>("Assigned Depth", std::vector<render::ShaderProperty>{});
    feature->Create();
    ASSERT_NE(feature->pass(), nullptr);
    EXPECT_EQ(feature->depthMaterial()->shader(), feature->settings.depthShader);
    // The pass comes before the transparent surfaces are drawn, so their shaders can already
    // sample the depth texture.
    EXPECT_EQ(feature->pass()->renderPassEvent, render::RenderPassEvent::BeforeRenderingTransparents);
    EXPECT_EQ(static_cast<int>(feature->pass()->renderPassEvent), 450);
}

TEST_F(DepthPassTest, TheRendererDisposesItsFeatures) {
    auto feature = AddFeature();
    ASSERT_NE(feature->pass(), nullptr);
    // The test still holds the feature, so the cleared pass and material come from the renderer
    // disposing it and not from its destructor.
    renderer.reset();
    EXPECT_EQ(feature->pass(), nullptr);
    EXPECT_EQ(feature->depthMaterial(), nullptr);
}

}  // namespace
}  // namespace hs::Rendering
