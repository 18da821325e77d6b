/*
 * Drives an Animator by hand through parameters, layers, cross-fades and clip events, mostly by
 * calling Step with chosen times so that results can be worked out exactly. Parameters are reached
 * by a hash of their name, and each layer plays its own state. As a state's time passes an event,
 * the animator offers the event to receivers on its object and records it in a history of limited
 * length. One test also lets the frame loop do the stepping.
 */
#include "platform/media/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs::media {
namespace {

// Counts footsteps and declines other functions by returning false. An event that no receiver
// accepts is still recorded, with received left false.
class StepSounds final : public engine::Behaviour, public IAnimationEventReceiver {
public:
    int steps = 0;
    bool OnAnimationEvent(std::string_view function) override {
        if (function != "PlayFootstepSound") return false;
        ++steps;
        return true;
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() : world(sim.AddWorld("anim")), scope(world) {
        object = world.CreateGameObject("Body");
        animator = object->AddComponent<Animator>();
        animator->AddParameter("Crouching", AnimatorParameterType::Bool);
        animator->AddParameter("WalkBlend", AnimatorParameterType::Float, 0.5f);
        // The third argument is the state's length in seconds and the flag after it turns looping
        // off. Walk lasts 1 s, so its normalized time equals the seconds played, which the event
        // tests rely on.
        animator->AddState(0, "Idle", 2.0f);
        animator->AddState(0, "Walk", 1.0f);
        animator->AddState(0, "Land", 0.5f, false);
        poses = animator->AddLayer("Poses", 0);
        animator->AddState(poses, "-1", 1.0f);
        animator->AddState(poses, "0", 1.0f);
    }

    // Declared first and so destroyed last: the World reference and the scope below depend on it.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    engine::GameObject* object;
    Animator* animator;
    int poses = 0;
};

TEST_F(AnimatorTest, ParametersAreSetAndReadByTheIdOfTheirName) {
    const int crouching = Animator::StringToHash("Crouching");
    const int walk = Animator::StringToHash("WalkBlend");
    EXPECT_EQ(crouching, Animator::StringToHash(std::string("Crouch") + "ing"));
    EXPECT_NE(crouching, walk);
    EXPECT_FLOAT_EQ(animator->GetFloat(walk), 0.5f);
    animator->SetBool(crouching, true);
    animator->SetFloat(walk, 2);
    // A NaN is dropped and the parameter keeps its 2, so one bad calculation cannot spread into
    // the blending.
    animator->SetFloat(walk, std::nanf(""));  // ignored
    EXPECT_TRUE(animator->GetBool(crouching));
    EXPECT_FLOAT_EQ(animator->GetFloat(walk), 2);

    // Unknown names and wrong types change nothing and warn once each.
    LogCapture capture;
    const int missing = Animator::StringToHash("Missing");
    // The unknown id is set twice but warns once, and writing a float to the Bool parameter adds
    // the second warning. Reading the unknown id gives 0 and does not add to the count.
    animator->SetFloat(missing, 1);
    animator->SetFloat(missing, 1);
    animator->SetFloat(crouching, 3);
    EXPECT_FALSE(animator->HasParameter(missing));
    EXPECT_EQ(animator->GetFloat(missing), 0);
    EXPECT_TRUE(animator->GetBool(crouching));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2);

    // Adding a name again replaces it; the others keep their values.
    animator->AddParameter("Crouching", AnimatorParameterType::Float, 7);
    EXPECT_FLOAT_EQ(animator->GetFloat(crouching), 7);
    EXPECT_FLOAT_EQ(animator->GetFloat(walk), 2);
    animator->SetFloat(walk, 3);
    EXPECT_FLOAT_EQ(animator->GetFloat(walk), 3);
    EXPECT_FLOAT_EQ(animator->GetFloat(crouching), 7);
}

// However the parameters are set (the same order every frame, another
// order, after one was replaced and moved to the end), each id reaches its
// own parameter.
TEST_F(AnimatorTest, EveryIdReachesItsOwnParameterInAnyOrderOfUse) {
    const std::vector<std::string> names{"A", "B", "C", "D", "E"};
    for (const std::string& name : names) animator->AddParameter(name, AnimatorParameterType::Float);
    const std::vector<std::vector<std::string>> orders{
        {"A", "B", "C", "D", "E"}, {"A", "B", "C", "D", "E"}, {"E", "C", "A"}, {"D", "B", "E", "A"}};
    float value = 0;
    std::vector<float> expected(names.size(), 0);
    // The values count up across rounds, so each write is unique and one that lands in the wrong
    // parameter shows. Rounds 0 and 1 write 1 to 10. Round 2 sets B to 42, then E, C and A to 11,
    // 12 and 13, leaving B and D untouched.
    for (std::size_t round = 0; round < orders.size(); ++round) {
        if (round == 2) {
            animator->AddParameter("B", AnimatorParameterType::Float, 42);  // replaced: now the last one
            expected[1] = 42;
        }
        for (const std::string& name : orders[round]) {
            animator->SetFloat(Animator::StringToHash(name), ++value);
            // The letter gives the index ('C' - 'A' is 2), so the names must stay single letters
            // in sequence from A.
            expected[static_cast<std::size_t>(name[0] - 'A')] = value;
        }
        // Reading backwards makes the order of reads differ from the order of writes. The
        // decrement inside the condition lets the unsigned index reach 0 without wrapping round.
        for (std::size_t i = names.size(); i-- > 0;)
            EXPECT_FLOAT_EQ(animator->GetFloat(Animator::StringToHash(names[i])), expected[i]) << names[i] << round;
    }
    EXPECT_FLOAT_EQ(animator->GetFloat(Animator::StringToHash("WalkBlend")), 0.5f);
}

TEST_F(AnimatorTest, LayersHaveWeightsAndTheBaseLayerStaysFull) {
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_EQ(animator->GetLayerIndex("Poses"), poses);
    EXPECT_EQ(animator->GetLayerIndex("Base Layer"), 0);
    EXPECT_EQ(animator->GetLayerIndex("Nope"), -1);
    // Weights are held to 0 to 1, so 2 reads as 1 and -1 as 0. Layer 0 ignores what is set and
    // reads 1.
    const struct {
        int layer;
        float set;
        float read;
    } cases[] = {{poses, 0.4f, 0.4f}, {poses, 2, 1}, {poses, -1, 0}, {0, 0.2f, 1}};
    for (const auto& c : cases) {
        animator->SetLayerWeight(c.layer, c.set);
        EXPECT_FLOAT_EQ(animator->GetLayerWeight(c.layer), c.read) << c.layer << " " << c.set;
    }
}

TEST_F(AnimatorTest, ACrossFadeBlendsOverAShareOfTheCurrentStateThenLands) {
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");
    animator->CrossFade("Walk", 0.25f);  // a quarter of Idle's 2 s
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).name, "Walk");
    // The fade takes 0.25 * 2 s = 0.5 s, so this step is half of it. Walk already plays during the
    // fade: 0.25 s of its 1 s clip gives 0.25.
    animator->Step(0.25f);
    EXPECT_FLOAT_EQ(animator->GetTransitionProgress(0), 0.5f);
    EXPECT_FLOAT_EQ(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0.25f);
    // Asking again for the state being faded to must not restart the fade, or the next step would
    // not finish it. Code may therefore repeat the request every frame.
    animator->CrossFade("Walk", 0.25f);  // already on its way: unchanged
    animator->Step(0.25f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).nameHash, Animator::StringToHash("Walk"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);

    // A clip that does not loop holds at its end; a fixed-time fade of 0 cuts.
    animator->CrossFadeInFixedTime("Land", 0, 0, 0.5f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Land");
    // Three seconds go far beyond the 0.5 s clip; a looping state would carry on past 1.
    animator->Step(3);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);

    // Layers run apart; an unknown state is refused.
    animator->Play("0", poses);
    // The refused request leaves state "0" playing on this layer.
    animator->Play("Nowhere", poses);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(poses).name, "0");
    EXPECT_TRUE(animator->HasState(poses, Animator::StringToHash("-1")));
}

TEST_F(AnimatorTest, EventsCallTheNamedMethodAtTheirClipTimeEveryLoop) {
    auto* sounds = object->AddComponent<StepSounds>();
    animator->AddEvent(0, "Walk", 0.2f, "PlayFootstepSound");
    animator->AddEvent(0, "Walk", 0.7f, "PlayFootstepSound");
    animator->AddEvent(0, "Walk", 0.5f, "Unheard");
    animator->Play("Walk");
    animator->Step(0.1f);
    EXPECT_EQ(sounds->steps, 0);
    // Time goes from 0.1 to 0.25 and passes only the event at 0.2.
    animator->Step(0.15f);
    EXPECT_EQ(sounds->steps, 1);
    animator->Step(2.0f);  // 0.25 -> 2.25: 0.7, 1.2, 1.7, 2.2
    EXPECT_EQ(sounds->steps, 5);
    ASSERT_FALSE(animator->eventsRaised().empty());
    int unheard = 0;
    for (const auto& e : animator->eventsRaised())
        if (e.functionName == "Unheard") {
            ++unheard;
            EXPECT_FALSE(e.received);
        }
    // "Unheard" sits at 0.5 and was passed at 0.5 and 1.5; the clip stopped at 2.25, before 2.5.
    // Both are in the history although no receiver took them.
    EXPECT_EQ(unheard, 2);

    // The frame loop advances it on scaled time.
    const int before = sounds->steps;
    // From 2.25 the next two footsteps lie at 2.7 and 3.2, so the count of two holds if these
    // frames add up to about one second.
    sim.StepFrames(60);
    EXPECT_EQ(sounds->steps, before + 2);
}

TEST_F(AnimatorTest, TheEventHistoryKeepsTheLatestInOrderWithTheirStatesAndLayers) {
    animator->AddEvent(0, "Walk", 0.25f, "Left");
    animator->AddEvent(0, "Walk", 0.75f, "Right");
    animator->AddEvent(poses, "0", 0.5f, "Pose");
    animator->Play("Walk");
    animator->Play("0", poses);
    animator->Step(0.6f);  // Left at 0.25, then the pose layer's at 0.5
    const auto first = animator->eventsRaised();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].functionName, "Left");
    EXPECT_EQ(first[0].state, "Walk");
    EXPECT_EQ(first[1].functionName, "Pose");
    EXPECT_EQ(first[1].state, "0");

    // Each further second raises Right, Left, Pose; past the history's room
    // the oldest go first.
    std::vector<std::string> all = {"Left", "Pose"};
    // The first of these steps runs from 0.6 to 1.6 and passes Right at 0.75, Left at 1.25 and
    // Pose at 1.5. Forty steps add 120 events to the first two, 122 in all, which is meant to
    // overfill the history.
    for (int i = 0; i < 40; ++i) {
        animator->Step(1.0f);
        all.insert(all.end(), {"Right", "Left", "Pose"});
    }
    const auto history = animator->eventsRaised();
    ASSERT_EQ(history.size(), Animator::kEventHistory);
    // The history holds the tail of the full list, so its entry i is entry skipped + i there.
    // Nothing on this object receives events, hence received is false throughout.
    const std::size_t skipped = all.size() - history.size();
    for (std::size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].functionName, all[skipped + i]) << i;
        EXPECT_EQ(history[i].state, history[i].functionName == "Pose" ? "0" : "Walk") << i;
        EXPECT_FALSE(history[i].received) << i;
    }
}

}  // namespace
}  // namespace hs::media
