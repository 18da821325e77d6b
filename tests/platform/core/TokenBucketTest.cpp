#include "platform/core/TokenBucket.h"

#include <gtest/gtest.h>

namespace hs {
namespace {

TEST(TokenBucket, ABurstThenTheSteadyRate) {
    TokenBucket bucket(3, 0.5);
    int taken = 0;
    for (int i = 0; i < 100; ++i) taken += bucket.TryTake(10.0) ? 1 : 0;
    EXPECT_EQ(taken, 3);
    EXPECT_FALSE(bucket.TryTake(11.9));
    EXPECT_TRUE(bucket.TryTake(12.0));  // one more every two seconds
    EXPECT_FALSE(bucket.TryTake(12.0));
    // A long pause refills only up to the burst.
    EXPECT_DOUBLE_EQ(bucket.Available(1000.0), 3);
}

TEST(TokenBucket, AmountsAndAClockThatStepsBack) {
    TokenBucket bytes(1000, 100);
    EXPECT_TRUE(bytes.TryTake(0, 800));
    EXPECT_FALSE(bytes.TryTake(0, 300));  // refused whole, nothing taken
    EXPECT_TRUE(bytes.TryTake(0, 200));
    EXPECT_FALSE(bytes.TryTake(-50, 1));  // going back in time refills nothing
    EXPECT_TRUE(bytes.TryTake(1, 100));
    EXPECT_FALSE(bytes.TryTake(1, 1));
}

}  // namespace
}  // namespace hs
