/*
 * Runs tweens and delayed calls inside a small simulated world and checks the values they write,
 * when they end and which callbacks run. The fixture holds one world and one owner object; a test
 * starts tweens that read and write its own local floats through lambdas, then advances time by
 * whole quarter-second frames. Values move only in those frames, so expectations follow from
 * counting quarters. The exception is killing with completion, which takes effect at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TweenManager.h"
#include "platform/engine/World.h"

namespace hs::engine {
namespace {

// Members initialise in declaration order whatever the constructor's list says: the simulation
// first, then the world it owns, the scope that makes it current, and the owner created in it.
// Destruction runs backwards, so the scope ends before the simulation does.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() : world(sim.AddWorld("main")), scope(world), owner(world.CreateGameObject("owner")) {}

    // Frames of a quarter second: exact in floats and under the frame clamp.
    void Quarters(int n) {
        for (int i = 0; i < n; ++i) sim.Step(0.25);
    }

    // The tween keeps a reference to the float, so the float must outlive every frame in which the
    // tween still runs. Owner and property together name the target: two running tweens with the
    // same property replace each other, so tests that run several at once pass distinct names.
    Tween FloatTween(float& value, float end, float duration, std::string property = "value") {
        return To([&value] { return value; }, [&value](float v) { value = v; }, end, duration,
                  {owner, std::move(property)});
    }

    testing::Sim sim;
    World& world;
    WorldScope scope;
    GameObject* owner;
};

TEST_F(TweenTest, EasedValuesAtTimeAndTheExactEndValue) {
    struct Case {
        const char* name;
        // When this is false the ease column is ignored and the tween keeps its default; the
        // Linear in that row is only a filler.
        bool setEase;
        Ease ease;
        float atQuarter, atHalf;
    };
    // With a range of 0 to 10, OutQuad at a quarter gives 10 * (1 - 0.75 * 0.75) = 4.375, and
    // InOutQuad gives 10 * 2 * 0.25 * 0.25 = 1.25. OutBack is already past 10 at half time, so an
    // eased value must not be clamped to the end value.
    const Case cases[] = {
        {"default is OutQuad", false, Ease::Linear, 4.375f, 7.5f},
        {"Linear", true, Ease::Linear, 2.5f, 5.0f},
        {"OutQuad", true, Ease::OutQuad, 4.375f, 7.5f},
        {"InOutQuad", true, Ease::InOutQuad, 1.25f, 5.0f},
        {"OutBack overshoots", true, Ease::OutBack, 8.1740969f, 10.876975f},
        {"InOutSine", true, Ease::InOutSine, 1.4644661f, 5.0f},
    };
    for (const auto& c : cases) {
        float value = 0;
        int completed = 0;
        Tween tween = FloatTween(value, 10, 1).OnComplete([&] { ++completed; });
        if (c.setEase) tween.SetEase(c.ease);
        Quarters(1);
        EXPECT_NEAR(value, c.atQuarter, 1e-4) << c.name;
        Quarters(1);
        EXPECT_NEAR(value, c.atHalf, 1e-4) << c.name;
        Quarters(1);
        EXPECT_TRUE(tween.IsActive()) << c.name;
        EXPECT_EQ(completed, 0) << c.name;
        Quarters(1);
        // Compared exactly, unlike the values on the way: the last frame has to leave the end
        // value itself, not an eased result close to it.
        EXPECT_EQ(value, 10.0f) << c.name;
        EXPECT_EQ(completed, 1) << c.name;
        EXPECT_FALSE(tween.IsActive()) << c.name;
        // One frame beyond the end shows that the completion callback does not run a second time.
        Quarters(1);
        EXPECT_EQ(completed, 1) << c.name;
    }
}

TEST_F(TweenTest, ADelayedTweenReadsItsStartWhenTheDelayEnds) {
    float value = 0;
    FloatTween(value, 10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Quarters(1);
    EXPECT_EQ(value, 0);
    value = 6;  // moved by someone else while the tween waits
    // The first of these two frames uses up the delay and the second is half the duration.
    // Starting from the 6 read at that point, the value is 6 + (10 - 6) * 0.5 = 8; a start read at
    // creation would give 5.
    Quarters(2);
    EXPECT_NEAR(value, 8, 1e-5);
    Quarters(1);
    EXPECT_EQ(value, 10);
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    float a = 0, b = 0;
    int completedA = 0, completedB = 0;
    Tween ta = FloatTween(a, 10, 1, "a").SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
    Tween tb = FloatTween(b, 10, 1, "b").SetEase(Ease::Linear).OnComplete([&] { ++completedB; });
    Quarters(1);
    // A plain kill leaves the value where the last frame put it, 2.5 after a quarter of the way to
    // 10, and skips the callback. Killing with completion jumps to the end value and runs the
    // callback before returning, with no frame in between.
    ta.Kill();
    tb.Kill(true);
    EXPECT_EQ(a, 2.5f);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(b, 10.0f);
    EXPECT_EQ(completedB, 1);
    tb.Kill(true);  // a handle of an ended tween does nothing
    Quarters(4);
    EXPECT_EQ(a, 2.5f);
    EXPECT_EQ(completedA + completedB, 1);
    EXPECT_EQ(TweenManager::Of(world).ActiveCount(), 0);
    Tween().Kill(true);  // an empty handle too

    // A delayed call killed with completion runs its callback at once.
    int calls = 0;
    DelayedCall(5, [&] { ++calls; }).Kill(true);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ASecondTweenOnTheSameTargetKillsTheFirst) {
    float alpha = 0, other = 0;
    int firstCompleted = 0;
    Tween first = FloatTween(alpha, 10, 1, "alpha").OnComplete([&] { ++firstCompleted; });
    Tween unrelated = FloatTween(other, 10, 1, "other");
    Quarters(1);
    // Only the tween with the same owner and property is ended, and without its completion
    // callback; the one on "other" shares the owner and still reaches 10.
    Tween second = FloatTween(alpha, -4, 0.5f, "alpha");
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(unrelated.IsActive());
    Quarters(4);
    EXPECT_EQ(alpha, -4.0f);
    EXPECT_EQ(other, 10.0f);
    EXPECT_EQ(firstCompleted, 0);

    // Chaining from the completion callback to the same target works.
    int hops = 0;
    // The function captures itself by reference, so it must stay in scope until the chain is over.
    // The tween to 0 ends and starts one to 1, that one starts one to 2, and the third completion
    // starts nothing, leaving 2.
    std::function<void()> hop = [&] {
        if (++hops < 3) FloatTween(alpha, static_cast<float>(hops), 0.25f, "alpha").OnComplete(hop);
    };
    FloatTween(alpha, 0, 0.25f, "alpha").OnComplete(hop);
    Quarters(4);
    EXPECT_EQ(hops, 3);
    EXPECT_EQ(alpha, 2.0f);
}

TEST_F(TweenTest, UnscaledTweensAndDelayedCallsRunWhileTimeIsStopped) {
    float scaled = 0, unscaled = 0;
    int realCall = 0, gameCall = 0;
    FloatTween(scaled, 1, 0.5f, "scaled");
    // SetUpdate(true) puts a tween on unscaled time. Delayed calls use unscaled time unless told
    // otherwise, which is why only the second call below waits for the scale to return.
    FloatTween(unscaled, 1, 0.5f, "unscaled").SetUpdate(true);
    DelayedCall(0.5f, [&] { ++realCall; });
    DelayedCall(0.5f, [&] { ++gameCall; }, /*ignoreTimeScale=*/false);
    world.time().timeScale = 0;
    Quarters(2);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    EXPECT_EQ(realCall, 1);
    EXPECT_EQ(gameCall, 0);
    world.time().timeScale = 1;
    Quarters(2);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(gameCall, 1);
}

TEST_F(TweenTest, TransformTweensMoveWorldPositionAndLocalScale) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent->transform());
    parent->transform()->SetPosition({100, 0, 0});
    DOMove(*child->transform(), {110, 20, 0}, 0.5f).SetEase(Ease::Linear);
    DOScale(*child->transform(), {2, 2, 2}, 0.5f).SetEase(Ease::Linear);
    Quarters(1);
    // The child starts at world x 100, so halfway to 110 is 105, which is 5 relative to the parent
    // at 100. A tween that wrote the local position would fail one of these two checks.
    EXPECT_NEAR(child->transform()->position().x, 105, 1e-4);
    EXPECT_NEAR(child->transform()->localPosition().x, 5, 1e-4);
    EXPECT_NEAR(child->transform()->localScale().y, 1.5f, 1e-5);
    Quarters(1);
    EXPECT_NEAR(child->transform()->position().y, 20, 1e-4);
    EXPECT_EQ(child->transform()->localScale().z, 2.0f);

    // A local move replaces a running world move of the same transform.
    Tween move = DOMove(*child->transform(), {0, 0, 0}, 1);
    DOLocalMove(*child->transform(), {1, 1, 1}, 0.25f);
    EXPECT_FALSE(move.IsActive());
    Quarters(1);
    EXPECT_NEAR(child->transform()->localPosition().x, 1, 1e-5);
}

TEST_F(TweenTest, ATweenOfADestroyedTargetStopsSilently) {
    GameObject* go = world.CreateGameObject("doomed");
    int completed = 0;
    Tween move = DOMove(*go->transform(), {5, 0, 0}, 1).OnComplete([&] { ++completed; });
    int calls = 0;
    // The last argument ties the call to an object; once that object is destroyed the call must
    // not run, though the frames below go past its one second.
    DelayedCall(1, [&] { ++calls; }, true, owner);
    Quarters(1);
    LogCapture capture;
    world.Destroy(go);
    world.Destroy(owner);
    Quarters(4);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(capture.Count(LogLevel::Error) + capture.Count(LogLevel::Exception), 0);
    move.Kill(true);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, AFailingSetterOrCallbackIsLoggedAndTheOthersGoOn) {
    LogCapture capture;
    float value = 0;
    // Its duration is a full second but only two frames run, so being inactive afterwards comes
    // from the failure. The single log entry shows that the setter was not tried again in the
    // second frame.
    Tween bad = To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1, 1);
    FloatTween(value, 1, 0.5f).OnComplete([] { throw std::runtime_error("callback broke"); });
    Quarters(2);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(capture.Count(LogLevel::Exception, "setter broke"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Exception, "callback broke"), 1);
}

TEST_F(TweenTest, BadDurationsAndDelaysAreRefused) {
    float value = 0;
    EXPECT_THROW(FloatTween(value, 1, -1), ArgumentOutOfRangeException);
    // NaN compares false with everything, so a check for a value below zero alone would let it
    // through.
    EXPECT_THROW(FloatTween(value, 1, std::numeric_limits<float>::quiet_NaN()), ArgumentOutOfRangeException);
    EXPECT_THROW(FloatTween(value, 1, 1).SetDelay(-0.5f), ArgumentOutOfRangeException);
    EXPECT_THROW(DelayedCall(1, nullptr), ArgumentNullException);
}

}  // namespace
}  // namespace hs::engine
