#include <gtest/gtest.h>

#include "platform/render/TriangleQueries.h"

namespace hs::render {
namespace {

const Vector3 A{0, 0, 0}, B{2, 0, 0}, C{0, 2, 0};

void ExpectNear(Vector3 expected, Vector3 actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

TEST(TriangleQueries, ClosestPointInEachRegionWithItsWeights) {
    struct Case {
        const char* region;
        Vector3 p, point, weights;
    };
    const Case cases[] = {
        {"vertex a", {-1, -1, 3}, {0, 0, 0}, {1, 0, 0}},
        {"vertex b", {3, -1, 0}, {2, 0, 0}, {0, 1, 0}},
        {"edge ab", {1, -2, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}},
        {"edge bc", {2, 2, 0}, {1, 1, 0}, {0, 0.5f, 0.5f}},
        {"face", {0.5f, 0.5f, -4}, {0.5f, 0.5f, 0}, {0.5f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        const TriangleClosestPoint closest = ClosestPointOnTriangle(c.p, A, B, C);
        ExpectNear(c.point, closest.point);
        ExpectNear(c.weights, closest.barycentric);
        EXPECT_NEAR(closest.sqrDistance, (c.p - c.point).sqrMagnitude(), 1e-4f);
    }
}

TEST(TriangleQueries, RayTriangleHitsEitherSideAndMissesOtherwise) {
    struct Case {
        const char* name;
        Vector3 origin, direction;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {"through the face", {0.5f, 0.5f, -3}, {0, 0, 1}, true, 3},
        {"from behind", {0.5f, 0.5f, 3}, {0, 0, -1}, true, 3},
        {"on an edge", {1, 0, -1}, {0, 0, 1}, true, 1},
        {"beside it", {2, 2, -1}, {0, 0, 1}, false, 0},
        {"pointing away", {0.5f, 0.5f, -3}, {0, 0, -1}, false, 0},
        {"parallel to it", {0.5f, 0.5f, -3}, {1, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayTriangleHit hit;
        EXPECT_EQ(RayIntersectsTriangle(c.origin, c.direction, A, B, C, hit), c.hit);
        if (c.hit) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        }
    }
    RayTriangleHit hit;
    ASSERT_TRUE(RayIntersectsTriangle({0.5f, 1, -1}, {0, 0, 1}, A, B, C, hit));
    EXPECT_NEAR(hit.u, 0.25f, 1e-5f);  // weight of b
    EXPECT_NEAR(hit.v, 0.5f, 1e-5f);   // weight of c
}

}  // namespace
}  // namespace hs::render
