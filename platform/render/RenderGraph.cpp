/*
 * Records passes, texture descriptions and renderer lists, then plays the passes back in Execute.
 * Builders and command buffers only append to or set fields of these records, and handles are
 * plain indices into the graph's vectors, so a handle has meaning only for the graph that gave it.
 * Execute makes the textures for colour attachments, runs each render function, keeps its commands
 * and passes the global writes on to Shader.
 */
#include "platform/render/RenderGraph.h"

#include "platform/core/Exception.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

namespace hs::render {

void RasterCommandBuffer::DrawRendererList(RendererListHandle list) {
    RecordedCommand c;
    c.kind = RecordedCommand::Kind::DrawRendererList;
    c.rendererList = list.index;
    commands_.push_back(std::move(c));
}

void RasterCommandBuffer::SetGlobalFloat(std::string_view name, float value) {
    RecordedCommand c;
    c.kind = RecordedCommand::Kind::SetGlobalFloat;
    c.name = std::string(name);
    c.value = value;
    commands_.push_back(std::move(c));
}

// Looked up by index on each call: adding another pass can move the elements of passes_, and a
// stored reference would dangle.
RecordedPass& RasterRenderGraphBuilder::pass() { return graph_.passes_[pass_]; }

void RasterRenderGraphBuilder::UseRendererList(RendererListHandle list) { pass().rendererLists.push_back(list); }

void RasterRenderGraphBuilder::SetRenderAttachment(TextureHandle texture, int index, AccessFlags) {
    // Appends without looking for the same index, so setting slot 0 twice leaves two entries.
    // Depth has a single slot, where the last call wins.
    pass().colorAttachments.emplace_back(index, texture);
}

void RasterRenderGraphBuilder::SetRenderAttachmentDepth(TextureHandle texture, AccessFlags) {
    pass().depthAttachment = texture;
}

void RasterRenderGraphBuilder::SetGlobalTextureAfterPass(TextureHandle texture, std::string_view globalName) {
    // The name is copied because the view need not live until Execute.
    pass().globalTexturesAfterPass.emplace_back(texture, std::string(globalName));
}

void RasterRenderGraphBuilder::AllowGlobalStateModification(bool allow) {
    pass().allowGlobalStateModification = allow;
}

void RasterRenderGraphBuilder::AllowPassCulling(bool allow) { pass().allowPassCulling = allow; }

void RasterRenderGraphBuilder::SetRenderFunc(std::function<void(RasterGraphContext&)> func) {
    pass().renderFunc = std::move(func);
}

TextureHandle RenderGraph::CreateTexture(const TextureDesc& desc) {
    textures_.push_back(desc);
    // Grows in step with textures_, so one handle index serves both vectors. The object stays null
    // until Execute first meets the texture as a colour attachment.
    textureObjects_.push_back(nullptr);
    return TextureHandle{static_cast<int>(textures_.size()) - 1};
}

const TextureDesc& RenderGraph::GetTextureDesc(TextureHandle texture) const {
    if (texture.index < 0 || static_cast<std::size_t>(texture.index) >= textures_.size()) {
        throw ArgumentOutOfRangeException("texture");
    }
    return textures_[static_cast<std::size_t>(texture.index)];
}

namespace {
// Every test must pass, but one material in the queue range is enough: with bounds 0..2500, a
// renderer with queues 3000 and 2000 gets through. Null materials are skipped, so a renderer
// without materials fails.
bool Passes(const FilteringSettings& f, Renderer& r) {
    if (!r.enabled() || !r.gameObject()->activeInHierarchy()) return false;
    // The layer number picks a bit: layer 5 tests 1 << 5 = 32.
    if ((f.layerMask & (1 << r.gameObject()->layer())) == 0) return false;
    if ((f.renderingLayerMask & r.renderingLayerMask) == 0) return false;
    for (const auto& m : r.sharedMaterials()) {
        if (m && m->renderQueue >= f.renderQueueRange.lowerBound && m->renderQueue <= f.renderQueueRange.upperBound) {
            return true;
        }
    }
    return false;
}
}  // namespace

// Filters once, here; a renderer disabled later stays in the list. Invalid culling results still
// store an empty list, so the handle has a usable index although IsValid is false.
RendererListHandle RenderGraph::CreateRendererList(const RendererListParams& params) {
    List list{params, {}};
    if (params.cullingResults.valid) {
        for (const auto& r : params.cullingResults.visibleRenderers) {
            if (r && Passes(params.filteringSettings, *r)) list.renderers.push_back(r);
        }
    }
    lists_.push_back(std::move(list));
    return RendererListHandle{static_cast<int>(lists_.size()) - 1, params.cullingResults.valid};
}

// Checks the index, not the handle's valid flag. The reference points into lists_, so it can go
// stale when another list is created.
const std::vector<engine::Ref<Renderer>>& RenderGraph::GetRenderers(RendererListHandle list) const {
    if (list.index < 0 || static_cast<std::size_t>(list.index) >= lists_.size()) {
        throw ArgumentOutOfRangeException("list");
    }
    return lists_[static_cast<std::size_t>(list.index)].renderers;
}

const RendererListParams& RenderGraph::GetRendererListParams(RendererListHandle list) const {
    if (list.index < 0 || static_cast<std::size_t>(list.index) >= lists_.size()) {
        throw ArgumentOutOfRangeException("list");
    }
    return lists_[static_cast<std::size_t>(list.index)].params;
}

RasterRenderGraphBuilder RenderGraph::AddRasterRenderPass(std::string_view name, std::string_view profilingSampler) {
    RecordedPass pass;
    pass.name = std::string(name);
    // Without a sampler name the pass name stands in.
    pass.profilingSampler = std::string(profilingSampler.empty() ? name : profilingSampler);
    passes_.push_back(std::move(pass));
    return RasterRenderGraphBuilder(*this, passes_.size() - 1);
}

std::shared_ptr<Texture> RenderGraph::GetTexture(TextureHandle texture) const {
    // Gives null where GetTextureDesc throws. Null also means a good handle whose object has not
    // been made yet.
    if (texture.index < 0 || static_cast<std::size_t>(texture.index) >= textureObjects_.size()) return nullptr;
    return textureObjects_[static_cast<std::size_t>(texture.index)];
}

namespace {
// Both single-channel float formats share RFloat; the rest, None and D24_UNorm included, become
// RGBA32.
TextureFormat ToTextureFormat(GraphicsFormat f) {
    switch (f) {
        case GraphicsFormat::R16_SFloat:
        case GraphicsFormat::R32_SFloat: return TextureFormat::RFloat;
        default: return TextureFormat::RGBA32;
    }
}
}  // namespace

void RenderGraph::Execute() {
    for (RecordedPass& pass : passes_) {
        // A pass with no attachments has nothing to draw into.
        bool attached = !pass.colorAttachments.empty() || pass.depthAttachment.IsValid();
        // Runs before the skip below, so a pass without a render function still gets its colour
        // textures made.
        for (auto& [index, handle] : pass.colorAttachments) {
            // Throws on a bad handle, which guards the unchecked index into textureObjects_ on the
            // next line.
            const TextureDesc& d = GetTextureDesc(handle);
            auto& object = textureObjects_[static_cast<std::size_t>(handle.index)];
            // Made once and then shared: a later pass, or a second Execute, finds the earlier
            // contents, as the clear happens only on creation.
            if (!object) {
                auto rt = RenderTexture::Create(d.width, d.height, d.depthBufferBits, ToTextureFormat(d.colorFormat));
                rt->name = d.name;
                rt->filterMode = d.filterMode;
                rt->SetWrapMode(d.wrapMode);
                if (d.clearBuffer) rt->image().Fill(d.clearColor);
                object = rt;
            }
        }
        // A skipped pass sets no global textures either.
        if (!attached || !pass.renderFunc) continue;
        RasterCommandBuffer cmd;
        RasterGraphContext context{cmd};
        pass.renderFunc(context);
        pass.executed = cmd.commands();
        // Global floats are applied after the render function returns, so the function itself sees
        // only what earlier passes set.
        for (const RecordedCommand& c : pass.executed) {
            if (c.kind == RecordedCommand::Kind::SetGlobalFloat) Shader::SetGlobalFloat(c.name, c.value);
        }
        for (auto& [handle, global] : pass.globalTexturesAfterPass) Shader::SetGlobalTexture(global, GetTexture(handle));
    }
}

}  // namespace hs::render
