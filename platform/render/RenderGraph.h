#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/engine/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextureWrapMode.h"

namespace hs::render {

enum class GraphicsFormat { None = 0, R8G8B8A8_UNorm, R16_SFloat, R32_SFloat, D24_UNorm };

struct TextureDesc {
    std::string name;
    int width = 1;
    int height = 1;
    GraphicsFormat colorFormat = GraphicsFormat::R8G8B8A8_UNorm;
    int depthBufferBits = 0;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    bool useMipMap = false;
    int msaaSamples = 1;
    bool bindTextureMS = false;
    bool clearBuffer = false;
    Color clearColor;
};

struct TextureHandle {
    int index = -1;
    bool IsValid() const { return index >= 0; }
};

struct RendererListHandle {
    int index = -1;
    bool valid = false;
    bool IsValid() const { return valid; }
};

// Render queue bounds, inclusive.
struct RenderQueueRange {
    int lowerBound = 0;
    int upperBound = 5000;
    static constexpr RenderQueueRange all() { return {0, 5000}; }
    static constexpr RenderQueueRange opaque() { return {0, 2500}; }
    static constexpr RenderQueueRange transparent() { return {2501, 5000}; }
};

enum class SortingCriteria { None = 0, CommonOpaque = 1, CommonTransparent = 2 };

struct DrawingSettings {
    std::vector<std::string> shaderTagIds;
    SortingCriteria sorting = SortingCriteria::CommonOpaque;
    std::shared_ptr<Material> overrideMaterial;
    int overrideMaterialPassIndex = 0;
};

struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    int layerMask = ~0;
    std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
};

// The renderers a camera sees this frame; invalid when nothing was culled.
struct CullingResults {
    bool valid = false;
    std::vector<engine::Ref<Renderer>> visibleRenderers;
};

struct RendererListParams {
    CullingResults cullingResults;
    DrawingSettings drawSettings;
    FilteringSettings filteringSettings;
};

enum class AccessFlags { Read = 1, Write = 2, ReadWrite = 3 };

// What a pass's render function issues; kept so a test can read it back.
struct RecordedCommand {
    enum class Kind { DrawRendererList, SetGlobalFloat };
    Kind kind = Kind::DrawRendererList;
    int rendererList = -1;
    std::string name;
    float value = 0;
};

class RasterCommandBuffer {
public:
    void DrawRendererList(RendererListHandle list);
    void SetGlobalFloat(std::string_view name, float value);
    const std::vector<RecordedCommand>& commands() const { return commands_; }

private:
    std::vector<RecordedCommand> commands_;
};

struct RasterGraphContext {
    RasterCommandBuffer& cmd;
};

struct RecordedPass {
    std::string name;
    std::string profilingSampler;
    std::vector<RendererListHandle> rendererLists;
    std::vector<std::pair<int, TextureHandle>> colorAttachments;  // index, texture
    TextureHandle depthAttachment;
    std::vector<std::pair<TextureHandle, std::string>> globalTexturesAfterPass;
    bool allowGlobalStateModification = false;
    bool allowPassCulling = true;
    std::function<void(RasterGraphContext&)> renderFunc;
    std::vector<RecordedCommand> executed;  // filled by Execute
};

class RenderGraph;

// Adds to the pass it was made for; the pass is complete when the builder
// goes (no separate Dispose needed).
class RasterRenderGraphBuilder {
public:
    void UseRendererList(RendererListHandle list);
    void SetRenderAttachment(TextureHandle texture, int index, AccessFlags flags = AccessFlags::Write);
    void SetRenderAttachmentDepth(TextureHandle texture, AccessFlags flags = AccessFlags::Write);
    void SetGlobalTextureAfterPass(TextureHandle texture, std::string_view globalName);
    void AllowGlobalStateModification(bool allow);
    void AllowPassCulling(bool allow);
    void SetRenderFunc(std::function<void(RasterGraphContext&)> func);

private:
    friend class RenderGraph;
    RasterRenderGraphBuilder(RenderGraph& graph, std::size_t pass) : graph_(graph), pass_(pass) {}
    RecordedPass& pass();
    RenderGraph& graph_;
    std::size_t pass_;
};

// A recording render graph: passes are kept in the order they were added,
// textures and renderer lists as descriptions. Execute runs the render
// functions in order; their global float writes reach the shader globals,
// and each pass's global textures are set after it.
class RenderGraph {
public:
    TextureHandle CreateTexture(const TextureDesc& desc);
    const TextureDesc& GetTextureDesc(TextureHandle texture) const;
    // Valid when the culling results are; holds the visible renderers the
    // filter lets through (enabled, layer, rendering layer, a material in
    // the queue range).
    RendererListHandle CreateRendererList(const RendererListParams& params);
    const std::vector<engine::Ref<Renderer>>& GetRenderers(RendererListHandle list) const;
    const RendererListParams& GetRendererListParams(RendererListHandle list) const;

    RasterRenderGraphBuilder AddRasterRenderPass(std::string_view name, std::string_view profilingSampler = {});

    void Execute();

    const std::vector<RecordedPass>& passes() const { return passes_; }
    const std::vector<TextureDesc>& textures() const { return textures_; }
    // The texture objects made for handles, once executed (global textures).
    std::shared_ptr<Texture> GetTexture(TextureHandle texture) const;

private:
    friend class RasterRenderGraphBuilder;
    struct List {
        RendererListParams params;
        std::vector<engine::Ref<Renderer>> renderers;
    };
    std::vector<RecordedPass> passes_;
    std::vector<TextureDesc> textures_;
    std::vector<std::shared_ptr<Texture>> textureObjects_;
    std::vector<List> lists_;
};

}  // namespace hs::render
