#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace hs::render {
namespace {

// A pass that draws transparent renderers of rendering layer 8 into a float
// texture and raises a flag, the shape of pass the game's features add.
class FlagPass : public ScriptableRenderPass {
public:
    bool attach = true;
    void RecordRenderGraph(RenderGraph& graph, FrameData& frame) override {
        TextureDesc desc = frame.camera.cameraTargetDescriptor;
        desc.name = "_Depth";
        desc.colorFormat = GraphicsFormat::R32_SFloat;
        desc.filterMode = FilterMode::Point;
        desc.clearBuffer = true;
        desc.clearColor = Color(frame.camera.farClipPlane, 0, 0, 0);
        TextureHandle texture = graph.CreateTexture(desc);
        RendererListParams params;
        params.cullingResults = frame.rendering.cullResults;
        params.filteringSettings.renderQueueRange = RenderQueueRange::transparent();
        params.filteringSettings.renderingLayerMask = 1u << 8;
        RendererListHandle list = graph.CreateRendererList(params);
        auto builder = graph.AddRasterRenderPass("Flag Pass");
        if (!list.IsValid() || !attach) return;
        builder.UseRendererList(list);
        builder.SetRenderAttachment(texture, 0);
        builder.SetGlobalTextureAfterPass(texture, "_DepthTexture");
        builder.AllowPassCulling(false);
        builder.SetRenderFunc([list](RasterGraphContext& context) {
            context.cmd.DrawRendererList(list);
            context.cmd.SetGlobalFloat("_DepthAvailable", 1);
        });
    }
};

class FlagFeature : public ScriptableRendererFeature {
public:
    FlagPass pass;
    FlagPass early;
    void Create() override { early.renderPassEvent = RenderPassEvent::BeforeRenderingOpaques; }
    void AddRenderPasses(ScriptableRenderer& renderer, const FrameData& frame) override {
        if (frame.camera.cameraType != CameraType::Game) {
            Shader::SetGlobalFloat("_DepthAvailable", 0);
            return;
        }
        pass.renderPassEvent = RenderPassEvent::BeforeRenderingTransparents;
        renderer.EnqueuePass(&pass);  // enqueued first, runs second
        early.attach = false;
        renderer.EnqueuePass(&early);
    }
};

class RenderGraphTest : public ::testing::Test {
protected:
    RenderGraphTest() : world(sim.AddWorld("render")), scope(world) {
        feature->Create();
        renderer.features.push_back(feature);
        camera.cameraTargetDescriptor.width = 320;
        camera.cameraTargetDescriptor.height = 200;
        camera.farClipPlane = 250;
    }

    Renderer* Add(const char* name, int queue, std::uint32_t layers) {
        auto* r = world.CreateGameObject(name)->AddComponent<MeshRenderer>();
        auto material = Material::Create();
        material->renderQueue = queue;
        r->SetSharedMaterials({Material::Create(), material});
        r->renderingLayerMask = layers;
        culling.visibleRenderers.push_back(r);
        return r;
    }

    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    std::shared_ptr<FlagFeature> feature = std::make_shared<FlagFeature>();
    ScriptableRenderer renderer;
    CameraData camera;
    CullingResults culling{true, {}};
};

TEST_F(RenderGraphTest, PassesAreRecordedInEventOrderAndTheirWorkReadsBack) {
    Renderer* glass = Add("Glass", 3000, (1u << 8) | 1u);
    Add("Wall", 2000, 1u << 8);     // opaque queue
    Add("Window", 3000, 1u);        // other rendering layer
    const RenderGraph& graph = renderer.RenderCamera(camera, culling);

    ASSERT_EQ(graph.passes().size(), 2u);
    EXPECT_TRUE(graph.passes()[0].colorAttachments.empty());  // the early one, with no work
    const RecordedPass& pass = graph.passes()[1];
    EXPECT_EQ(pass.name, "Flag Pass");
    EXPECT_EQ(pass.profilingSampler, "Flag Pass");
    EXPECT_FALSE(pass.allowPassCulling);
    ASSERT_EQ(pass.colorAttachments.size(), 1u);
    const TextureDesc& desc = graph.GetTextureDesc(pass.colorAttachments[0].second);
    EXPECT_EQ(desc.width, 320);
    EXPECT_EQ(desc.colorFormat, GraphicsFormat::R32_SFloat);
    EXPECT_EQ(desc.clearColor.r, 250);
    ASSERT_EQ(pass.rendererLists.size(), 1u);
    const auto& drawn = graph.GetRenderers(pass.rendererLists[0]);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].Get(), glass);
    ASSERT_EQ(pass.executed.size(), 2u);
    EXPECT_EQ(pass.executed[0].kind, RecordedCommand::Kind::DrawRendererList);
    EXPECT_EQ(Shader::GetGlobalFloat("_DepthAvailable"), 1);
    auto texture = Shader::GetGlobalTexture("_DepthTexture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->image().Get(0, 0).r, 250);  // cleared to the far plane
}

TEST_F(RenderGraphTest, WithoutCullingResultsThePassGetsNoAttachmentsAndNoWork) {
    Shader::SetGlobalFloat("_DepthAvailable", 0);
    const RenderGraph& graph = renderer.RenderCamera(camera, CullingResults{});
    ASSERT_EQ(graph.passes().size(), 2u);
    EXPECT_TRUE(graph.passes()[1].colorAttachments.empty());
    EXPECT_TRUE(graph.passes()[1].executed.empty());
    EXPECT_EQ(Shader::GetGlobalFloat("_DepthAvailable"), 0);
}

TEST_F(RenderGraphTest, ACameraTheFeatureSkipsGetsNoPass) {
    Shader::SetGlobalFloat("_DepthAvailable", 1);
    camera.cameraType = CameraType::Reflection;
    EXPECT_TRUE(renderer.RenderCamera(camera, culling).passes().empty());
    EXPECT_EQ(Shader::GetGlobalFloat("_DepthAvailable"), 0);
}

}  // namespace
}  // namespace hs::render
