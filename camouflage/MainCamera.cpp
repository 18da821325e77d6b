/*
 * Searches afresh on every call and keeps nothing, so callers that store the result must ask again
 * once it is gone; a rig camera that is inactive or disabled is passed over.
 */
#include "camouflage/MainCamera.h"

#include "platform/camera/Camera.h"
#include "platform/engine/World.h"
#include "player/camera/CameraManager.h"

namespace hs {

camera::Camera* MainCamera::Find() {
    if (CameraManager* rig = CameraManager::Instance())
        if (camera::Camera* camera = rig->GetMainCamera(); camera && camera->isActiveAndEnabled()) return camera;
    for (camera::Camera* camera : engine::World::Current().FindObjectsOfType<camera::Camera>())
        if (camera->isActiveAndEnabled()) return camera;
    return nullptr;
}

}  // namespace hs
