#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Ray.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/TextureWrapMode.h"

namespace hs::camera {
class Camera;
}
namespace hs::physics {
class Collider;
struct RaycastHit;
}  // namespace hs::physics
namespace hs::render {
class Renderer;
class Texture;
class Texture2D;
}  // namespace hs::render

namespace hs {

// The eyedropper: while picking is on, a press (and by default a drag) on
// the screen reads the colour of the surface under the pointer, from its
// texture, its vertex colours or its material colour. One per World
// (Instance); a second one removes itself.
class SceneColorDropPicker final : public engine::Behaviour {
public:
    class ColorPickedEvent : public engine::SceneEvent<Color, engine::GameObject*> {};

    // The surface found under a hit.
    struct SurfaceData {
        Vector2 uv;
        int subMeshIndex = -1;
        std::shared_ptr<render::Mesh> mesh;
        int vertexA = -1, vertexB = -1, vertexC = -1;
        Vector3 barycentric;
        bool hasTriangle = false;
        bool ownsMesh = false;  // baked for this pick, dropped after it
    };

    static constexpr float IndicatorNormalOffset = 0.06f;

    static SceneColorDropPicker* Instance();

    // --- Settings.
    engine::Ref<camera::Camera> targetCamera;
    int pickableLayers = ~0;
    float maxDistance = 500;
    float fallbackCastRadius = 0.015f;
    int mouseButton = 0;  // touches act as this button
    bool pickWhileDragging = true;
    bool pickingEnabled = true;  // switched off when started
    bool ignoreUI = true;
    bool autoDisableWhenMouseReleased = false;
    bool multiplyTextureByMaterialColor = true;
    std::vector<std::string> texturePropertyNames{"_MainTex", "_BaseMap", "_Albedo_Map", "_AlbedoMap",
                                                  "_BaseColorMap"};
    std::vector<std::string> colorPropertyNames{"_BaseColor", "_Color", "_Tint"};
    bool useVertexColorFallback = true;
    Color fallbackColor = Color::white;
    // Kept for the scene's data: nothing is drawn headless.
    bool drawGizmos = true;
    float hitPointGizmoSize = 0.035f;
    float colorGizmoSize = 0.075f;
    float gizmoRayLengthWhenNoHit = 15;

    ColorPickedEvent onColorPicked;
    engine::SceneEvent<> onUserStartedPickingColor;
    engine::SceneEvent<> onUserStoppedPickingColor;

    // --- Results.
    const Color& PickedColor() const { return pickedColor; }
    engine::GameObject* PickedObject() const { return pickedObject.Get(); }
    const std::shared_ptr<render::Material>& PickedMaterial() const { return pickedMaterial; }
    Vector2 PickedUV() const { return pickedUV; }
    bool HasPickedColor() const { return hasPickedColor; }
    std::string PickedHtmlRGBA() const;
    std::string PickedHtmlRGB() const;
    bool IsUserPickingColor() const { return isUserPickingColor; }
    bool HasLastRay() const { return hasLastRay; }
    const Ray& LastRay() const { return lastRay; }
    bool HasLastHit() const { return hasLastHit; }

    // --- Operations.
    void EnablePicking() { pickingEnabled = true; }
    void DisablePicking() { pickingEnabled = false; }
    void SetPickingEnabled(bool enabled) { pickingEnabled = enabled; }
    void TogglePicking() { pickingEnabled = !pickingEnabled; }
    // Picking off and, when a gesture is under way, the gesture over (the
    // stopped event): what a release does with auto-disable on.
    void EndPickingGesture();
    // The picking button (or a finger) is down this frame.
    bool IsPointerHeld() const;
    // One pick through a screen point; true when something was hit.
    bool TryPick(Vector2 screenPosition);
    Vector3 GetIndicatorPositions() const { return lastHitPoint + lastHitNormal * IndicatorNormalOffset; }
    Vector3 GetIndicatorNormal() const { return hasLastHit ? lastHitNormal : Vector3::up; }

    // --- The steps of a pick, each on its own.
    SurfaceData ResolveSurfaceData(const physics::RaycastHit& hit, render::Renderer* renderer) const;
    // The nearest triangle of the renderer's mesh (a ray hit first, else the
    // one closest to the world point); false when the mesh cannot be read
    // or holds no usable triangle.
    static bool TryRaycastRendererMesh(render::Renderer& renderer, const Ray& worldRay, Vector3 worldPoint,
                                       SurfaceData& surface);
    // A uv from the collider's shape at a world point.
    static Vector2 GetProjectedColliderUv(const physics::Collider* collider, Vector3 worldPoint);
    static std::shared_ptr<render::Material> GetMaterialFromHit(render::Renderer& renderer,
                                                                const SurfaceData& surface);
    // The eyedropper's own wrap of one axis: repeat keeps the fraction,
    // clamp clamps, both mirrors reflect at every whole number.
    static float WrapUv(render::TextureWrapMode mode, float t);
    // The texture's colour at the surface's uv; `textureFound` tells whether
    // the material had a texture at all.
    bool TryGetColorFromHit(const render::Material& material, const SurfaceData& surface, Color& color,
                            bool& textureFound);
    static bool TryGetVertexColor(const SurfaceData& surface, Color& color);
    bool TryGetMaterialColor(const render::Material& material, Color& color) const;
    int ReadableCopyCount() const { return static_cast<int>(readableTextureCache.size()); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool PointerOverUI() const;
    bool ButtonDown() const;
    bool ButtonUp() const;
    Vector2 PointerPosition() const;
    bool HitTest(const Ray& ray, physics::RaycastHit& hit) const;
    Color ResolveColor(render::Renderer& renderer, const SurfaceData& surface);
    void Publish(Color color, engine::GameObject* object);
    const render::Texture2D* Readable(const std::shared_ptr<render::Texture2D>& texture);

    bool registered = false;
    // No camera came with the scene: the picker looks through the main one.
    bool followsMainCamera = false;
    Color pickedColor = Color::white;
    engine::Ref<engine::GameObject> pickedObject;
    std::shared_ptr<render::Material> pickedMaterial;
    Vector2 pickedUV;
    bool hasPickedColor = false;
    bool isUserPickingColor = false;
    Ray lastRay;
    bool hasLastRay = false;
    Vector3 lastHitPoint;
    Vector3 lastHitNormal;
    bool hasLastHit = false;
    // Source texture to its readable copy, kept for the component's life
    // (the source is held too, so its address names it for that long).
    struct ReadableCopy {
        std::shared_ptr<const render::Texture2D> source;
        std::shared_ptr<render::Texture2D> copy;
    };
    std::map<const render::Texture2D*, ReadableCopy> readableTextureCache;
};

}  // namespace hs
