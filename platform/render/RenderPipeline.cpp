/*
 * Runs one camera's frame: starts a fresh graph, lets the features queue passes, sorts and records
 * them, then executes the graph. Features stay between frames, while the queue holds raw pointers
 * that it does not own, so a pass must outlive the RenderCamera call.
 */
#include "platform/render/RenderPipeline.h"

#include <algorithm>

namespace hs::render {

ScriptableRenderer::~ScriptableRenderer() {
    for (const auto& feature : features)
        if (feature) feature->Dispose();
}

void ScriptableRenderer::AddFeature(std::shared_ptr<ScriptableRendererFeature> feature) {
    if (!feature) return;
    feature->Create();
    features.push_back(std::move(feature));
}

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass) {
    if (pass) queue_.push_back(pass);
}

// The result refers to graph_, which the next call overwrites.
const RenderGraph& ScriptableRenderer::RenderCamera(const CameraData& camera, const CullingResults& culling) {
    graph_ = RenderGraph();
    queue_.clear();
    FrameData frame;
    frame.camera = camera;
    frame.rendering.cullResults = culling;
    TextureDesc color = camera.cameraTargetDescriptor;
    if (color.name.empty()) color.name = "_CameraColorAttachment";
    frame.resources.activeColorTexture = graph_.CreateTexture(color);
    for (const auto& feature : features) {
        if (feature) feature->AddRenderPasses(*this, frame);
    }
    // Stable, so passes with the same event keep the order in which they were queued.
    std::stable_sort(queue_.begin(), queue_.end(), [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) {
        return static_cast<int>(a->renderPassEvent) < static_cast<int>(b->renderPassEvent);
    });
    for (ScriptableRenderPass* pass : queue_) pass->RecordRenderGraph(graph_, frame);
    queue_.clear();
    graph_.Execute();
    return graph_;
}

}  // namespace hs::render
