/*
 * Declares the feature that owns the override material and the pass drawing with it, along with
 * the settings that choose cameras, rendering layers and precision. The feature keeps the pass in
 * a unique_ptr and lends the renderer a raw pointer when enqueuing it, while both share the
 * material. Settings are edited on the feature and copied by value into the pass.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/Shader.h"

namespace hs::Rendering {

// Draws the tagged transparent surfaces' depth into a float texture before
// transparent objects are drawn, for intersection effects to read as
// "_IntersectionTransparentDepthTexture"; "_IntersectionTransparentDepthAvailable"
// says whether it was drawn for this camera's frame.
class TransparentIntersectionDepthFeature final : public render::ScriptableRendererFeature {
public:
    static constexpr const char* DepthShaderName = "Hidden/VireLonta/Intersection Transparent Depth";
    static constexpr const char* DepthAvailableId = "_IntersectionTransparentDepthAvailable";

    // Picks R16_SFloat or R32_SFloat for the texture. Half floats carry 11 significant bits, so
    // for values between 256 and 512 their steps are 0.25.
    enum class DepthPrecision { Float16 = 0, Float32 = 1 };

    struct Settings {
        // Bit 8 is what IntersectionSurfaceMarker sets by default. Change the two together, or
        // marked renderers may fail the filter.
        std::uint32_t renderingLayerMask = 1u << 8;
        DepthPrecision depthPrecision = DepthPrecision::Float32;
        bool includeGameCameras = true;
        bool includeSceneViewCameras = true;
        // When null, Create looks the shader up by DepthShaderName.
        std::shared_ptr<render::Shader> depthShader;
    };

    class TransparentDepthPass final : public render::ScriptableRenderPass {
    public:
        static constexpr const char* ProfilerTag = "Intersection Transparent Depth";
        static constexpr const char* DepthTextureId = "_IntersectionTransparentDepthTexture";
        static constexpr const char* DepthAttachmentName = "_IntersectionTransparentDepthAttachment";
        // These tags are matched against the renderer's own shader to decide whether it is drawn;
        // the override material then does the drawing.
        static constexpr std::array<const char*, 3> ShaderTagIds{"UniversalForward", "UniversalForwardOnly",
                                                                 "SRPDefaultUnlit"};

        struct PassData {
            render::RendererListHandle rendererList;
        };

        TransparentDepthPass(const Settings& settings, std::shared_ptr<render::Material> depthMaterial);
        void UpdateSettings(const Settings& settings) { _settings = settings; }
        void RecordRenderGraph(render::RenderGraph& renderGraph, render::FrameData& frameData) override;
        void Dispose() {}

    private:
        std::string _profilingSampler = ProfilerTag;
        std::shared_ptr<render::Material> _depthMaterial;
        Settings _settings;
    };

    Settings settings;

    void Create() override;
    void AddRenderPasses(render::ScriptableRenderer& renderer, const render::FrameData& frameData) override;
    void Dispose() override;

    // --- What tests read.
    const TransparentDepthPass* pass() const { return _pass.get(); }
    const std::shared_ptr<render::Material>& depthMaterial() const { return _depthMaterial; }

private:
    bool RunsFor(render::CameraType camera) const;

    std::shared_ptr<render::Material> _depthMaterial;
    // Null before Create, after Dispose and when no shader was found; AddRenderPasses tests it
    // before use.
    std::unique_ptr<TransparentDepthPass> _pass;
};

}  // namespace hs::Rendering
