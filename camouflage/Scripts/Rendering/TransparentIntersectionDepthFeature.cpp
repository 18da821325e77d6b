/*
 * Records a render-graph pass that redraws transparent-queue renderers on the configured rendering
 * layers with one override material, into a single-channel float texture published globally.
 * Create makes the material and the pass. For each camera, AddRenderPasses then either refreshes
 * the pass's settings and enqueues it, or sets the availability flag to 0. The flag becomes 1 only
 * inside the recorded draw, so shaders can tell a drawn texture from a leftover one.
 */
#include "camouflage/Scripts/Rendering/TransparentIntersectionDepthFeature.h"

#include "platform/core/Log.h"

namespace hs::Rendering {

using render::GraphicsFormat;
using render::TextureDesc;

TransparentIntersectionDepthFeature::TransparentDepthPass::TransparentDepthPass(
    const Settings& settings, std::shared_ptr<render::Material> depthMaterial)
    : _depthMaterial(std::move(depthMaterial)), _settings(settings) {
    renderPassEvent = render::RenderPassEvent::BeforeRenderingTransparents;
}

void TransparentIntersectionDepthFeature::TransparentDepthPass::RecordRenderGraph(render::RenderGraph& renderGraph,
                                                                                  render::FrameData& frameData) {
    const render::CameraData& camera = frameData.camera;
    TextureDesc color = camera.cameraTargetDescriptor;
    color.name = DepthTextureId;
    color.colorFormat =
        _settings.depthPrecision == DepthPrecision::Float32 ? GraphicsFormat::R32_SFloat : GraphicsFormat::R16_SFloat;
    color.depthBufferBits = 0;
    // Point filtering keeps a read from blending depths across an edge: halfway between 2 and 500
    // it would give 251, where no surface lies.
    color.filterMode = render::FilterMode::Point;
    color.wrapMode = render::TextureWrapMode::Clamp;
    color.useMipMap = false;
    color.msaaSamples = 1;
    color.bindTextureMS = false;
    color.clearBuffer = true;
    // Red starts at the far clip distance, so a texel no surface covers reads as the farthest
    // depth, 500 for a far plane at 500.
    color.clearColor = Color(camera.farClipPlane, 0, 0, 0);
    const render::TextureHandle colorTexture = renderGraph.CreateTexture(color);

    // Copied from the colour descriptor so that both attachments agree in size and sample count,
    // as one raster pass requires; only the name, format and depth bits differ.
    TextureDesc depth = color;
    depth.name = DepthAttachmentName;
    depth.colorFormat = GraphicsFormat::D24_UNorm;
    depth.depthBufferBits = 24;
    const render::TextureHandle depthTexture = renderGraph.CreateTexture(depth);

    render::RendererListParams params;
    params.cullingResults = frameData.rendering.cullResults;
    params.drawSettings.shaderTagIds.assign(ShaderTagIds.begin(), ShaderTagIds.end());
    params.drawSettings.sorting = camera.defaultOpaqueSortFlags;
    params.drawSettings.overrideMaterial = _depthMaterial;
    params.drawSettings.overrideMaterialPassIndex = 0;
    params.filteringSettings.renderQueueRange = render::RenderQueueRange::transparent();
    params.filteringSettings.layerMask = ~0;
    // A renderer must be in the transparent queue and share at least one bit with this mask. The
    // layer mask above is all ones, so object layers play no part.
    params.filteringSettings.renderingLayerMask = _settings.renderingLayerMask;
    PassData data{renderGraph.CreateRendererList(params)};

    auto builder = renderGraph.AddRasterRenderPass(ProfilerTag, _profilingSampler);
    if (!data.rendererList.IsValid()) {
        // Nothing is drawn this frame: the texture left from an earlier one
        // must not read as this frame's.
        render::Shader::SetGlobalFloat(DepthAvailableId, 0);
        return;
    }
    builder.UseRendererList(data.rendererList);
    builder.SetRenderAttachment(colorTexture, 0, render::AccessFlags::Write);
    builder.SetRenderAttachmentDepth(depthTexture, render::AccessFlags::Write);
    builder.SetGlobalTextureAfterPass(colorTexture, DepthTextureId);
    // The draw function sets a global float, which a raster pass may do only with this switched
    // on.
    builder.AllowGlobalStateModification(true);
    // The texture is read through a global name, which the graph may not see as a use, so culling
    // could otherwise drop the pass.
    builder.AllowPassCulling(false);
    // The handle is captured by value because the graph runs this function after RecordRenderGraph
    // has returned.
    builder.SetRenderFunc([data](render::RasterGraphContext& context) {
        context.cmd.DrawRendererList(data.rendererList);
        context.cmd.SetGlobalFloat(DepthAvailableId, 1);
    });
}

void TransparentIntersectionDepthFeature::Create() {
    // Both are cleared first, so when no shader is found the pass stays null and AddRenderPasses
    // takes its flag-off branch.
    _depthMaterial.reset();
    _pass.reset();
    std::shared_ptr<render::Shader> shader = settings.depthShader ? settings.depthShader
                                                                  : render::Shader::Find(DepthShaderName);
    if (!shader) {
        Log::Error(std::string("Required shader '") + DepthShaderName + "' was not found.");
        return;
    }
    _depthMaterial = render::Material::Create(shader, DepthShaderName);
    _pass = std::make_unique<TransparentDepthPass>(settings, _depthMaterial);
}

bool TransparentIntersectionDepthFeature::RunsFor(render::CameraType camera) const {
    // Camera types other than these two match neither test and get no pass.
    return (camera == render::CameraType::Game && settings.includeGameCameras) ||
           (camera == render::CameraType::SceneView && settings.includeSceneViewCameras);
}

void TransparentIntersectionDepthFeature::AddRenderPasses(render::ScriptableRenderer& renderer,
                                                          const render::FrameData& frameData) {
    if (_pass && RunsFor(frameData.camera.cameraType)) {
        // The pass works on its own copy of the settings, so a changed mask or precision takes
        // effect here. A changed depthShader does not: the material is made only in Create.
        _pass->UpdateSettings(settings);
        renderer.EnqueuePass(_pass.get());
        return;
    }
    render::Shader::SetGlobalFloat(DepthAvailableId, 0);
}

void TransparentIntersectionDepthFeature::Dispose() {
    if (_pass) _pass->Dispose();
    _pass.reset();
    _depthMaterial.reset();
}

}  // namespace hs::Rendering
