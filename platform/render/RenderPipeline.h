#pragma once

#include <memory>
#include <vector>

#include "platform/render/RenderGraph.h"

namespace hs::render {

enum class CameraType { Game = 1, SceneView = 2, Preview = 4, Reflection = 16 };

// When a pass runs within a camera's frame; passes run in this order, ties
// in the order they were enqueued.
enum class RenderPassEvent : int {
    BeforeRendering = 0,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    AfterRendering = 1000,
};

struct CameraData {
    CameraType cameraType = CameraType::Game;
    float farClipPlane = 1000;
    // The active colour target's description.
    TextureDesc cameraTargetDescriptor;
    SortingCriteria defaultOpaqueSortFlags = SortingCriteria::CommonOpaque;
};

struct ResourceData {
    TextureHandle activeColorTexture;
    TextureHandle activeDepthTexture;
};

struct RenderingData {
    CullingResults cullResults;
};

struct LightData {};

// What one camera's frame hands every pass.
struct FrameData {
    ResourceData resources;
    RenderingData rendering;
    CameraData camera;
    LightData lights;
};

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;
    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
    virtual void RecordRenderGraph(RenderGraph& renderGraph, FrameData& frameData) = 0;
};

class ScriptableRenderer;

class ScriptableRendererFeature {
public:
    virtual ~ScriptableRendererFeature() = default;
    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, const FrameData& frameData) = 0;
    virtual void Dispose() {}
};

// Runs one camera's frame: asks each feature for its passes, records them
// into a fresh render graph in event order and executes it. The graph of
// the last frame stays readable.
class ScriptableRenderer {
public:
    ScriptableRenderer() = default;
    // Disposes its features, as a renderer that goes does.
    ~ScriptableRenderer();
    ScriptableRenderer(const ScriptableRenderer&) = delete;
    ScriptableRenderer& operator=(const ScriptableRenderer&) = delete;

    std::vector<std::shared_ptr<ScriptableRendererFeature>> features;

    // Sets the feature up (Create) and adds it to the list.
    void AddFeature(std::shared_ptr<ScriptableRendererFeature> feature);

    void EnqueuePass(ScriptableRenderPass* pass);
    const RenderGraph& RenderCamera(const CameraData& camera, const CullingResults& culling);
    const RenderGraph& lastGraph() const { return graph_; }

private:
    std::vector<ScriptableRenderPass*> queue_;
    RenderGraph graph_;
};

}  // namespace hs::render
