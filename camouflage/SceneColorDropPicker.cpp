/*
 * Runs the scene eyedropper: while picking is enabled, Update turns a press or drag into TryPick
 * at the pointer's position. TryPick casts a ray from the target camera, resolves the surface it
 * meets, works out a colour and publishes it to listeners along with the object hit. The picked
 * and last-hit fields keep the latest results for others to read. isUserPickingColor spans one
 * gesture, from press to release, and governs the started and stopped events. One instance is
 * registered per world, and later ones remove themselves.
 */
#include "camouflage/SceneColorDropPicker.h"

#include <algorithm>
#include <cstdio>

#include "camouflage/MainCamera.h"
#include "foundation/Singleton.h"
#include "platform/camera/Camera.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"

namespace hs {

namespace {

int Byte(float channel) {
    const float c = std::clamp(channel, 0.0f, 1.0f);
    // Adding a half rounds to the nearest step, as the cast alone would cut down: 0.5 becomes 128,
    // not 127.
    return static_cast<int>(c * 255.0f + 0.5f);
}

std::string Hex(const Color& c, bool alpha) {
    // Exactly fits the longest form: the hash, eight digits and the closing null.
    char text[10];
    if (alpha) {
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    } else {
        std::snprintf(text, sizeof text, "#%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b));
    }
    return text;
}

// A button number out of range turns the mouse off as a pointer and leaves touches working.
bool MouseButtonValid(int button) { return button >= 0 && button < engine::InputState::kMouseButtonCount; }

bool Held(const engine::Touch& t) { return t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled; }

}  // namespace

SceneColorDropPicker* SceneColorDropPicker::Instance() {
    return detail::RegisteredInstance<SceneColorDropPicker>(engine::World::TryCurrent());
}

void SceneColorDropPicker::Awake() {
    if (SceneColorDropPicker* registered = Instance(); registered && registered != this) {
        // The first picker stays; only this component goes.
        world().Destroy(this);
        return;
    }
    detail::SetRegisteredInstance(world(), this);
    registered = true;
    // Noted before the next line fills targetCamera, since afterwards a camera set in the scene
    // could not be told from one found here.
    followsMainCamera = !targetCamera;
    if (followsMainCamera) targetCamera = MainCamera::Find();
}

// Overrides a value set before the first frame, so picking waits until something enables it later.
void SceneColorDropPicker::Start() { pickingEnabled = false; }

void SceneColorDropPicker::OnDestroy() {
    // A duplicate destroyed by Awake never set `registered`, so its end does not clear the first
    // picker's registration.
    if (registered && Instance() == this) detail::SetRegisteredInstance<SceneColorDropPicker>(world(), nullptr);
}

std::string SceneColorDropPicker::PickedHtmlRGBA() const { return Hex(pickedColor, true); }
std::string SceneColorDropPicker::PickedHtmlRGB() const { return Hex(pickedColor, false); }

// --- The pointer: the mouse button, with any finger acting as it.

bool SceneColorDropPicker::ButtonDown() const {
    const engine::InputState& input = world().input();
    if (MouseButtonValid(mouseButton) && input.GetMouseButtonDown(mouseButton)) return true;
    return std::any_of(input.touches().begin(), input.touches().end(),
                       [](const engine::Touch& t) { return t.phase == engine::TouchPhase::Began; });
}

bool SceneColorDropPicker::IsPointerHeld() const {
    const engine::InputState& input = world().input();
    if (MouseButtonValid(mouseButton) && input.GetMouseButton(mouseButton)) return true;
    return std::any_of(input.touches().begin(), input.touches().end(), Held);
}

bool SceneColorDropPicker::ButtonUp() const {
    const engine::InputState& input = world().input();
    if (MouseButtonValid(mouseButton) && input.GetMouseButtonUp(mouseButton)) return true;
    return std::any_of(input.touches().begin(), input.touches().end(),
                       [](const engine::Touch& t) { return !Held(t); });
}

Vector2 SceneColorDropPicker::PointerPosition() const {
    const engine::InputState& input = world().input();
    // The first touch takes precedence over the mouse, here and in PointerOverUI, so both judge
    // the same pointer.
    return input.touchCount() > 0 ? input.touches().front().position : input.mousePosition();
}

bool SceneColorDropPicker::PointerOverUI() const {
    ui::EventSystem* events = ui::EventSystem::current();
    if (!events) return false;
    const engine::InputState& input = world().input();
    // -1 is the event system's id for the left mouse button, used when no finger is down.
    return events->IsPointerOverGameObject(input.touchCount() > 0 ? input.touches().front().fingerId : -1);
}

// --- The frame.

void SceneColorDropPicker::Update() {
    if (!pickingEnabled) return;
    // A room scene has no camera of its own: the local player's arrives
    // later, and a resumed player brings a new one.
    if (followsMainCamera) targetCamera = MainCamera::Find();
    if (!targetCamera) return;
    // Leaving here also skips the release check below, so a gesture is not ended by Update while
    // the pointer is over the interface.
    if (ignoreUI && PointerOverUI()) return;
    if (ButtonDown() || (pickWhileDragging && IsPointerHeld())) {
        TryPick(PointerPosition());
        // Set after TryPick, which reads the flag to decide whether to announce a start; set
        // earlier, it would silence that event.
        isUserPickingColor = true;
    }
    // Checked after the pick, so a press and release seen in the same frame still yields a colour
    // before the gesture ends.
    if (autoDisableWhenMouseReleased && ButtonUp() && isUserPickingColor) EndPickingGesture();
}

void SceneColorDropPicker::EndPickingGesture() {
    pickingEnabled = false;
    // Picking is switched off in either case, but listeners hear of a stop only if a gesture was
    // under way.
    if (!isUserPickingColor) return;
    isUserPickingColor = false;
    onUserStoppedPickingColor.Invoke();
}

// --- One pick.

bool SceneColorDropPicker::HitTest(const Ray& ray, physics::RaycastHit& hit) const {
    using physics::Physics;
    using physics::QueryTriggerInteraction;
    // The exact ray goes first; the wider sphere, used when the radius is above zero, catches thin
    // objects the ray slips past. Triggers are ignored by both.
    if (Physics::Raycast(ray, hit, maxDistance, pickableLayers, QueryTriggerInteraction::Ignore)) return true;
    return fallbackCastRadius > 0 && Physics::SphereCast(ray, fallbackCastRadius, hit, maxDistance, pickableLayers,
                                                         QueryTriggerInteraction::Ignore);
}

void SceneColorDropPicker::Publish(Color color, engine::GameObject* object) {
    // The fields are stored before the event fires, so a listener that reads them back sees the
    // new colour.
    pickedColor = color;
    hasPickedColor = true;
    onColorPicked.Invoke(color, object);
}

bool SceneColorDropPicker::TryPick(Vector2 screenPosition) {
    if (!targetCamera) return false;
    lastRay = targetCamera->ScreenPointToRay(Vector3(screenPosition.x, screenPosition.y, 0));
    hasLastRay = true;
    // Cleared before the cast, so a miss leaves the new ray on record without claiming the
    // previous hit still holds.
    hasLastHit = false;
    physics::RaycastHit hit;
    if (!HitTest(lastRay, hit) || !hit.collider) return false;
    lastHitPoint = hit.point;
    lastHitNormal = hit.normal;
    hasLastHit = true;

    engine::GameObject* object = hit.collider->gameObject();
    // The collider may sit on a different object from the visible mesh, so a renderer is sought
    // upward first and then below.
    render::Renderer* renderer = object->GetComponentInParent<render::Renderer>();
    if (!renderer) renderer = object->GetComponentInChildren<render::Renderer>();
    SurfaceData surface = ResolveSurfaceData(hit, renderer);
    pickedObject = object;
    // Without this, a hit that has no renderer would still show the material of an earlier pick.
    pickedMaterial.reset();
    pickedUV = surface.uv;
    if (!renderer) {
        Publish(fallbackColor, object);
        return true;
    }
    const Color color = ResolveColor(*renderer, surface);
    // A baked pose goes with the pick.
    surface.mesh.reset();
    Publish(color, object);
    // The flag is still down on a gesture's first frame, so later picks in the same drag do not
    // announce another start.
    if (!isUserPickingColor) onUserStartedPickingColor.Invoke();
    return true;
}

// Tries sources from most to least exact: the texture at the hit, vertex colours if allowed, then
// the material's plain colour. That last one is skipped when a texture exists but could not be
// sampled, and fallbackColor is used instead.
Color SceneColorDropPicker::ResolveColor(render::Renderer& renderer, const SurfaceData& surface) {
    pickedMaterial = GetMaterialFromHit(renderer, surface);
    const render::Material* material = pickedMaterial.get();
    Color color;
    bool textureFound = false;
    if (material && TryGetColorFromHit(*material, surface, color, textureFound)) return color;
    if (useVertexColorFallback && TryGetVertexColor(surface, color)) return color;
    if (!textureFound && material && TryGetMaterialColor(*material, color)) return color;
    return fallbackColor;
}

std::shared_ptr<render::Material> SceneColorDropPicker::GetMaterialFromHit(render::Renderer& renderer,
                                                                           const SurfaceData& surface) {
    const auto& materials = renderer.sharedMaterials();
    if (materials.empty()) return nullptr;
    if (materials.size() > 1 && surface.hasTriangle) {
        const int last = static_cast<int>(materials.size()) - 1;
        // A mesh can have more sub-meshes than the renderer has materials; the clamp gives the
        // extra ones the last material, so sub-mesh 3 of a renderer with two materials uses index
        // 1.
        return materials[static_cast<std::size_t>(std::clamp(surface.subMeshIndex, 0, last))];
    }
    return materials.front();
}

}  // namespace hs
