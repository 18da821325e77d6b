#pragma once

#include "platform/camera/LensSettings.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace hs::camera {

// A virtual camera's pose for one frame as its pipeline builds it: the rig
// writes the raw pose, extensions add corrections, and the brain reads the
// final pose.
struct CameraState {
    Vector3 RawPosition;
    Quaternion RawOrientation = Quaternion::identity;
    Vector3 PositionCorrection;
    Quaternion OrientationCorrection = Quaternion::identity;
    Vector3 ReferenceLookAt;
    bool HasLookAt = false;
    Vector3 ReferenceUp{0, 1, 0};
    LensSettings Lens;

    Vector3 GetCorrectedPosition() const { return RawPosition + PositionCorrection; }
    Quaternion GetCorrectedOrientation() const { return RawOrientation * OrientationCorrection; }
    Vector3 GetFinalPosition() const { return GetCorrectedPosition(); }
    Quaternion GetFinalOrientation() const { return GetCorrectedOrientation(); }
};

}  // namespace hs::camera
