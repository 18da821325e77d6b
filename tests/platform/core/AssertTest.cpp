/*
 * Checks that HS_ASSERT evaluates its condition once in a debug build and not at all under NDEBUG,
 * and that a failure ends the process with its place, condition and message.
 */
#include "platform/core/Assert.h"

#include <gtest/gtest.h>

namespace {

int sideEffects = 0;
bool Holds() {
    ++sideEffects;
    return true;
}

TEST(AssertTest, HoldingConditionDoesNothing) {
    HS_ASSERT(1 + 1 == 2);
    HS_ASSERT(Holds(), "with a message");
#ifdef NDEBUG
    EXPECT_EQ(sideEffects, 0);
#else
    EXPECT_EQ(sideEffects, 1);
#endif
}

#ifndef NDEBUG
TEST(AssertDeathTest, BrokenConditionStopsWithWhereAndWhy) {
    EXPECT_DEATH(HS_ASSERT(sideEffects < 0, "counts are never negative"),
                 "AssertTest.cpp:[0-9]+: assertion failed: sideEffects < 0: counts are never negative");
}
#endif

}  // namespace
