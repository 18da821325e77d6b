/*
 * Checks the real camera's conversions between world, screen and rays, its size when no screen is
 * known, and how InputAxis brings values into range. The camera tests set the lens or transform
 * directly and call the conversions without stepping a frame, so the brain does not move the
 * camera in between.
 */
#include <cmath>

#include "platform/core/Mathf.h"
#include "tests/platform/camera/CameraFixture.h"

namespace hs::camera::test {
namespace {

TEST_F(CameraTest, AWorldPointProjectsToTheScreenAndItsRayComesBackThroughIt) {
    camera->transform()->SetPositionAndRotation({1, 2, -3}, Quaternion::Euler(20, 35, 0));
    struct Case {
        Vector3 point;
    } cases[] = {{{1, 2, 5}}, {{4, 0, 2}}, {{-3, 5, 10}}, {{2, 2.5f, 0}}};
    for (const Case& c : cases) {
        const Vector3 screen = camera->WorldToScreenPoint(c.point);
        const Ray ray = camera->ScreenPointToRay(screen);
        // The ray starts at the near plane, not at the camera. The dot product with its direction
        // gives the distance along it at which the point should lie, and a point off the ray would
        // fail the comparison below.
        const float along = Vector3::Dot(c.point - ray.origin, ray.direction());
        ExpectNear(ray.GetPoint(along), c.point);
        ExpectNear(camera->ScreenToWorldPoint(screen), c.point);
    }
}

TEST_F(CameraTest, TheCentreAndEdgesOfTheViewLandWhereTheLensPutsThem) {
    camera->fieldOfView = 90;  // tan(45) = 1: a point 10 ahead and 10 up is at the top edge
    const Vector3 centre = camera->WorldToScreenPoint({0, 0, 10});
    ExpectNear(centre, {500, 250, 10});
    ExpectNear(camera->WorldToScreenPoint({0, 10, 10}), {500, 500, 10});
    // Half the view is 10 high at depth 10 and, with 1000 / 500 = 2, it is 20 wide, so x = 20
    // falls on the right edge.
    ExpectNear(camera->WorldToScreenPoint({20, 0, 10}), {1000, 250, 10});  // aspect 2
    // Behind the camera the depth is negative.
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0);
    // The centre ray starts on the near plane and looks forward.
    const Ray ray = camera->ViewportPointToRay({0.5f, 0.5f, 0});
    ExpectNear(ray.origin, {0, 0, camera->nearClipPlane});
    ExpectNear(ray.direction(), {0, 0, 1});
}

TEST_F(CameraTest, WithoutAScreenSizeTheFallbackSizeIsUsed) {
    // Replaces the 1000x500 that the fixture has set.
    world.input().SetScreen(0, 0);
    EXPECT_EQ(camera->pixelWidth(), Camera::kFallbackWidth);
    EXPECT_EQ(camera->pixelHeight(), Camera::kFallbackHeight);
}

TEST(InputAxisTest, WrappingAxesComeBackInAndOthersAreClamped) {
    // Wrapping shifts by the length of the range: 190 - 360 = -170, -540 + 360 = -180 and 370 -
    // 360 = 10. Without wrapping, 60 stops at 45 and -30 at -10. A value that is not a number
    // would slip through ordinary comparisons, so that case expects the axis's own 5.
    struct Case {
        InputAxis axis;
        float value;
        float expected;
    } cases[] = {
        {{0, 0, {-180, 180}, true}, 190, -170},
        {{0, 0, {-180, 180}, true}, -540, -180},
        {{0, 0, {0, 360}, true}, 370, 10},
        {{0, 0, {-10, 45}, false}, 60, 45},
        {{0, 0, {-10, 45}, false}, -30, -10},
        {{5, 5, {-10, 45}, false}, std::nanf(""), 5},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.axis.ClampValue(c.value), c.expected, 1e-4f) << c.value;
}

}  // namespace
}  // namespace hs::camera::test
