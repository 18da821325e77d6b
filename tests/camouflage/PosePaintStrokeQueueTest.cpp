/*
 * Feeds a stroke queue messages that carry just a generation and a sequence number, then checks
 * which ones it holds and in what order it hands them out. Strokes enter through Offer, wait in
 * pending, and leave through Drain once the caller says it is ready; Reset moves the queue on to a
 * newer generation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "camouflage/PosePaintStrokeQueue.h"

namespace hs {
namespace {

NetworkPosePaintStrokeMessage At(std::int32_t generation, std::int32_t sequence) {
    NetworkPosePaintStrokeMessage m;
    m.Generation = generation;
    m.Sequence = sequence;
    return m;
}

std::vector<std::int32_t> Drain(PosePaintStrokeQueue& q, bool ready = true) {
    std::vector<std::int32_t> applied;
    q.Drain(ready, [&](const NetworkPosePaintStrokeMessage& m) { applied.push_back(m.Sequence); });
    return applied;
}

TEST(PosePaintStrokeQueue, PaintsInSequenceOrderAndNeverGoesBack) {
    PosePaintStrokeQueue q;
    q.Offer(At(0, 7));
    q.Offer(At(0, 5));
    // While ready is false nothing is handed out and both strokes stay queued for the next drain.
    EXPECT_TRUE(Drain(q, false).empty());
    EXPECT_EQ(q.pending().size(), 2u);
    EXPECT_EQ(Drain(q), (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(q.lastApplied(), 7);
    q.Offer(At(0, 5));  // arrived after 7 was painted
    EXPECT_TRUE(q.pending().empty());
    EXPECT_TRUE(Drain(q).empty());
}

TEST(PosePaintStrokeQueue, HoldsEachSequenceOnceAndDropsTheHeadWhenFull) {
    PosePaintStrokeQueue q;
    for (int s = 1; s <= 64; ++s) q.Offer(At(0, s));
    // Sequence 3 is already held, so the size stays 64; 65 then pushes out sequence 1, leaving 2
    // to 65.
    q.Offer(At(0, 3));
    EXPECT_EQ(q.pending().size(), 64u);
    q.Offer(At(0, 65));
    ASSERT_EQ(q.pending().size(), PosePaintStrokeQueue::Capacity);
    EXPECT_EQ(q.pending().front().Sequence, 2);
    EXPECT_EQ(q.pending().back().Sequence, 65);
}

TEST(PosePaintStrokeQueue, AGenerationStartsAfreshAndOlderOnesAreDropped) {
    PosePaintStrokeQueue q;
    q.Offer(At(0, 4));
    q.Offer(At(1, 1));  // not this peer's generation yet
    EXPECT_EQ(q.pending().size(), 1u);
    EXPECT_EQ(Drain(q), (std::vector<std::int32_t>{4}));
    q.Offer(At(0, 5));
    // Stroke 5 is still pending here and goes with its generation; lastApplied returns to 0 so
    // that sequence 1 counts as new again.
    q.Reset(1);
    EXPECT_EQ(q.generation(), 1);
    EXPECT_EQ(q.lastApplied(), 0);
    EXPECT_TRUE(q.pending().empty());
    q.Offer(At(0, 6));
    EXPECT_TRUE(q.pending().empty());
    q.Reset(0);  // an older generation never comes back
    EXPECT_EQ(q.generation(), 1);
    q.Offer(At(1, 1));
    EXPECT_EQ(Drain(q), (std::vector<std::int32_t>{1}));
}

}  // namespace
}  // namespace hs
