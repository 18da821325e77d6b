#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace hs::media {

// A component that takes the animation events of an animator on its object:
// answers true when it has the named method (and ran it).
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual bool OnAnimationEvent(std::string_view functionName) = 0;
};

enum class AnimatorParameterType { Float = 1, Int = 3, Bool = 4 };

struct AnimatorStateInfo {
    int nameHash = 0;
    std::string name;
    // Clip loops completed plus the fraction of the current one.
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
};

// An animation controller as a state model: parameters, layers with weights,
// states with clips and their events, and cross-fades between states. No
// pose is computed; every value set and every state reached can be read.
//
// The controller is built by a scene or template (AddParameter, AddLayer,
// AddState, AddEvent); game code then sets parameters by id and moves
// between states. States advance on scaled time after every Update (the
// execution order below); Step does the same for tests.
class Animator : public engine::Behaviour {
public:
    static constexpr int kExecutionOrder = 30000;

    // The id of a parameter or state name: the same for the same text.
    static int StringToHash(std::string_view name);

    // --- Controller (template data).
    void AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0);
    // Answers the layer's index; layer 0 is "Base Layer", always at weight 1.
    int AddLayer(std::string name, float defaultWeight = 0);
    // A state of `layer` playing a clip of `clipLength` seconds; the first
    // state of a layer is where it starts.
    void AddState(int layer, std::string name, float clipLength, bool loop = true);
    // Calls `functionName` on the receivers when the state's clip passes
    // `clipTime` seconds (each loop).
    void AddEvent(int layer, std::string_view state, float clipTime, std::string functionName);

    // --- Parameters. An unknown id or a type mismatch is warned about
    // once per id and changes nothing; a getter then answers 0 / false.
    void SetFloat(int id, float value);
    float GetFloat(int id) const;
    void SetBool(int id, bool value);
    bool GetBool(int id) const;
    void SetInteger(int id, int value);
    int GetInteger(int id) const;
    bool HasParameter(int id) const;
    int parameterCount() const { return static_cast<int>(parameters_.size()); }

    // --- Layers.
    int layerCount() const { return static_cast<int>(layers_.size()); }
    // -1 for an unknown name.
    int GetLayerIndex(std::string_view name) const;
    std::string GetLayerName(int layer) const;
    // Clamped to 0..1; the base layer stays at 1. An unknown index is warned about.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // --- States.
    bool HasState(int layer, int stateHash) const;
    // Jumps to a state. normalizedTime < 0 keeps the time when it is the
    // current state, else starts it from 0.
    void Play(std::string_view state, int layer = 0, float normalizedTime = -1);
    // Blends from the current state into `state` over a duration given as a
    // share of the current state's length; the new state starts at
    // `normalizedTimeOffset`. A cross-fade to the state already being faded
    // into changes nothing.
    void CrossFade(std::string_view state, float normalizedTransitionDuration, int layer = 0,
                   float normalizedTimeOffset = 0);
    // The same with the duration in seconds.
    void CrossFadeInFixedTime(std::string_view state, float transitionSeconds, int layer = 0,
                              float normalizedTimeOffset = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being faded into (empty while not in a transition).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // 0..1 through the running transition (0 when none).
    float GetTransitionProgress(int layer) const;

    float speed() const { return speed_; }
    // Negative and non-finite speeds are 0.
    void SetSpeed(float speed);

    // Advances every layer by `deltaTime` seconds at the animator's speed,
    // raising the events passed on the way.
    void Step(float deltaTime);

    // --- What tests read: the last kEventHistory events raised, oldest first.
    static constexpr std::size_t kEventHistory = 64;
    struct RaisedEvent {
        std::string functionName;
        std::string state;
        bool received;
    };
    std::vector<RaisedEvent> eventsRaised() const;

protected:
    void Update() override;

private:
    struct Parameter {
        int hash;
        std::string name;
        AnimatorParameterType type;
        float value;
    };
    struct Event {
        float time;
        std::string functionName;
    };
    struct State {
        int hash;
        std::string name;
        float length;
        bool loop;
        std::vector<Event> events;
    };
    struct Playing {
        int state = -1;  // index into the layer's states
        float time = 0;  // seconds since the state began
    };
    struct Layer {
        std::string name;
        float weight;
        std::vector<State> states;
        Playing current;
        Playing next;
        float transitionDuration = 0;
        float transitionElapsed = 0;
    };

    Parameter* FindParameter(int id, AnimatorParameterType type, const char* what);
    const Parameter* FindParameter(int id, AnimatorParameterType type, const char* what) const;
    void WarnOnce(int id, const std::string& message) const;
    Layer* FindLayer(int layer, const char* what);
    int FindState(const Layer& layer, std::string_view name) const;
    AnimatorStateInfo InfoOf(const Layer& layer, const Playing& playing) const;
    void StartTransition(int layer, std::string_view state, float seconds, float normalizedTimeOffset,
                         bool durationIsNormalized);
    void Advance(const Layer& layer, Playing& playing, float dt);
    void RaiseEvent(const Layer& layer, const State& state, const Event& event);

    // A raised event as the places of its layer, state and event (states
    // and events are only ever added, so they stay where they are): keeping
    // the history costs no allocation per event.
    struct Raised {
        std::size_t layer, state, event;
        bool received;
    };

    std::vector<Parameter> parameters_;
    std::vector<Layer> layers_;
    float speed_ = 1;
    std::array<Raised, kEventHistory> raised_{};
    std::size_t raisedNext_ = 0;   // where the next one goes
    std::size_t raisedCount_ = 0;  // up to kEventHistory
    mutable std::vector<int> warned_;
};

}  // namespace hs::media
