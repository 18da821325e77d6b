#include <gtest/gtest.h>

#include <map>

#include "platform/net/InputMessage.h"
#include "platform/net/Snapshot.h"

namespace hs::net::peer {
namespace {

Words W(std::vector<std::uint32_t> words) { return std::make_shared<const std::vector<std::uint32_t>>(std::move(words)); }

TEST(SnapshotTest, DeltasCarryOnlyChangedWordsAndRebuildTheWholeState) {
    Snapshot base;
    base.Tick = 10;
    std::vector<std::uint32_t> words(200, 0);
    base.Objects[1] = ObjectState{false, 1, 2, W(words)};
    base.Objects[2] = ObjectState{false, 1, 0, W({5, 5})};
    base.Objects[SceneObjectIdBase + 1] = ObjectState{true, 0, 0, W({1})};

    Snapshot next = base;
    next.Tick = 12;
    words[0] = 1;    // a run
    words[3] = 1;    // joined to it across a gap of two
    words[100] = 7;  // a run of its own
    words[199] = 9;  // the last word
    next.Objects[1].State = W(words);
    next.Objects[1].InputAuthority = 3;
    next.Objects.erase(2);
    next.Objects[3] = ObjectState{false, 2, 0, W({4, 4, 4})};

    Bytes whole = EncodeSnapshot(nullptr, next, 0);
    Bytes delta = EncodeSnapshot(&base, next, 1.5);
    EXPECT_LT(delta.size(), whole.size() / 5);

    auto find = [&](std::int32_t tick) { return tick == 10 ? &base : nullptr; };
    auto decoded = DecodeSnapshot(delta, find);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Baseline, 10);
    EXPECT_EQ(decoded->Echo, 1.5);
    const auto& objects = decoded->State.Objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(*objects.at(1).State, words);
    EXPECT_EQ(objects.at(1).InputAuthority, 3);
    EXPECT_FALSE(objects.count(2));
    EXPECT_EQ(*objects.at(3).State, (std::vector<std::uint32_t>{4, 4, 4}));
    EXPECT_EQ(*objects.at(SceneObjectIdBase + 1).State, std::vector<std::uint32_t>{1});

    // One encoding serves another client with its own echo.
    Bytes other = EncodeSnapshot(&base, next);
    Bytes echo = EncodeSnapshotEcho(4.25);
    other.insert(other.end(), echo.begin(), echo.end());
    auto reechoed = DecodeSnapshot(other, find);
    ASSERT_TRUE(reechoed);
    EXPECT_EQ(reechoed->Echo, 4.25);
    EXPECT_EQ(*reechoed->State.Objects.at(1).State, words);

    // Without the baseline the delta does not apply; whole state always does.
    EXPECT_FALSE(DecodeSnapshot(delta, [](std::int32_t) -> const Snapshot* { return nullptr; }));
    EXPECT_TRUE(DecodeSnapshot(whole, [](std::int32_t) -> const Snapshot* { return nullptr; }));
}

// Kind, version, tick, age and count take a byte each at these sizes; an
// entry's id step, op and run count too, and a run's skip and length.
TEST(SnapshotTest, DeltasSendNothingThatDidNotChange) {
    Snapshot base;
    base.Tick = 100;
    base.Objects[1] = ObjectState{false, 1, 2, W(std::vector<std::uint32_t>(200, 0))};
    base.Objects[2] = ObjectState{false, 1, 3, W(std::vector<std::uint32_t>(200, 0))};
    auto changed = [&](auto change) {
        Snapshot next = base;
        next.Tick = 101;
        change(next);
        return EncodeSnapshot(&base, next).size();
    };
    EXPECT_EQ(changed([](Snapshot&) {}), 5u);
    EXPECT_EQ(changed([](Snapshot& s) { s.Objects[2].InputAuthority = 4; }), 5u + 4u);
    EXPECT_EQ(changed([](Snapshot& s) {
                  std::vector<std::uint32_t> words(200, 0);
                  words[100] = words[101] = 1;
                  s.Objects[2].State = W(words);
              }),
              5u + 3u + 2u + 8u);
    EXPECT_EQ(changed([](Snapshot& s) { s.Objects.erase(1); }), 5u + 2u);
}

TEST(SnapshotTest, AStateMessageWithBytesAfterItsEndIsRefused) {
    Snapshot base;
    base.Tick = 3;
    base.Objects[1] = ObjectState{false, 1, 2, W({1, 2, 3})};
    Snapshot next = base;
    next.Tick = 4;
    next.Objects[1].State = W({1, 9, 3});
    auto find = [&](std::int32_t tick) { return tick == 3 ? &base : nullptr; };
    for (const Snapshot* baseline : std::initializer_list<const Snapshot*>{nullptr, &base}) {
        Bytes bytes = EncodeSnapshot(baseline, next, 1);
        ASSERT_TRUE(DecodeSnapshot(bytes, find));
        bytes.push_back(0);
        EXPECT_FALSE(DecodeSnapshot(bytes, find));
    }
}

// A client decodes each tick against one it kept, into buffers it takes
// back: a buffer goes round again only once no kept tick reads it, so a
// kept tick's words never change under it.
TEST(SnapshotTest, DecodingIntoReclaimedBuffersLeavesKeptTicksIntact) {
    WordsPool pool;
    std::map<std::int32_t, Snapshot> kept;
    Snapshot host;
    host.Objects[1] = ObjectState{false, 1, 2, W({0, 0, 0, 0})};
    host.Objects[2] = ObjectState{false, 1, 2, W({7, 7})};
    std::map<std::int32_t, std::vector<std::uint32_t>> sent;  // object 1's words by tick
    for (std::int32_t tick = 1; tick <= 12; ++tick) {
        host.Tick = tick;
        host.Objects[1].State = W({static_cast<std::uint32_t>(tick), 0, 0, static_cast<std::uint32_t>(tick % 3)});
        sent[tick] = *host.Objects[1].State;
        // Against the oldest kept tick, as a host with a slow ack sends.
        const Snapshot* baseline = kept.empty() ? nullptr : &kept.begin()->second;
        Bytes bytes = EncodeSnapshot(baseline, host, 0);
        auto decoded = DecodeSnapshot(
            bytes, [&](std::int32_t t) { return kept.count(t) ? &kept.at(t) : nullptr; }, &pool);
        ASSERT_TRUE(decoded) << tick;
        kept[tick] = std::move(decoded->State);
        // Three ticks are kept; the rest go back to the pool.
        while (kept.size() > 3) kept.erase(kept.begin());
        pool.Reclaim();
        for (const auto& [t, snapshot] : kept) {
            EXPECT_EQ(*snapshot.Objects.at(1).State, sent[t]) << "tick " << t << " after " << tick;
            EXPECT_EQ(*snapshot.Objects.at(2).State, (std::vector<std::uint32_t>{7, 7})) << t;
        }
    }
    // Only what the kept ticks hold stays lent.
    EXPECT_LE(pool.Lent(), 2u * 3u);
}

TEST(SnapshotTest, InputMessagesRoundTripAndRefuseTooManyRecords) {
    InputMessage m{7, 2.5, {{6, Bytes(48, 1)}, {7, Bytes(48, 2)}}};
    auto back = DecodeInput(EncodeInput(m));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AckTick, 7);
    EXPECT_EQ(back->Records, m.Records);

    m.Records.assign(MaxInputRecords + 1, {1, Bytes(4, 0)});
    EXPECT_FALSE(DecodeInput(EncodeInput(m)));
}

}  // namespace
}  // namespace hs::net::peer
