/*
 * Models an animation controller without computing poses: it keeps parameter values, moves layers
 * between states and raises timed clip events. Play and StartTransition set what a layer is
 * playing and fading into; Step then advances both through Advance, which passes due events to
 * RaiseEvent. The components on the object answer those events, and a ring buffer remembers the
 * latest ones. States and events are referred to by index, so the history and the playing states
 * rely on these lists never being reordered or shortened.
 */
#include "platform/media/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace hs::media {

namespace {

float Finite(float value, float fallback = 0) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// FNV-1a over the bytes: stable across runs and peers.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    // The bytes are read as unsigned so that those above 127, as in UTF-8 names, are not
    // sign-extended before the XOR. That would change the id on platforms where char is signed.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// --- Controller.

void Animator::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
    const int hash = StringToHash(name);
    // Ids stay unique: adding a name again replaces its type and value, and FindParameter can stop
    // at the first match.
    std::erase_if(parameters_, [hash](const Parameter& p) { return p.hash == hash; });
    parameters_.push_back({hash, std::move(name), type, Finite(defaultValue)});
}

int Animator::AddLayer(std::string name, float defaultWeight) {
    // Index 0 must be the base layer, so a first layer with another name gets one put before it.
    // AddLayer("Arms", 0.5f) on an empty animator makes "Base Layer" at 0 with weight 1 and "Arms"
    // at 1 with weight 0.5, and answers 1.
    if (layers_.empty() && name != "Base Layer") layers_.push_back({"Base Layer", 1, {}, {}, {}});
    layers_.push_back({std::move(name), layers_.empty() ? 1 : std::clamp(Finite(defaultWeight), 0.0f, 1.0f), {}, {},
                       {}});
    return layerCount() - 1;
}

// Missing layers up to the index are created on the way: layer 2 on an empty animator adds "Base
// Layer", "Layer 1" and "Layer 2", the last two at weight 0. Names are not checked for duplicates,
// and FindState answers the first match. The index must not be negative.
void Animator::AddState(int layer, std::string name, float clipLength, bool loop) {
    while (layerCount() <= layer) AddLayer(layers_.empty() ? "Base Layer" : "Layer " + std::to_string(layerCount()));
    Layer& l = layers_[static_cast<std::size_t>(layer)];
    const int hash = StringToHash(name);
    l.states.push_back({hash, std::move(name), std::max(0.0f, Finite(clipLength)), loop, {}});
    // Only a layer that plays nothing yet is started here, so later states do not disturb the
    // running one.
    if (l.current.state < 0) l.current = {0, 0};
}

void Animator::AddEvent(int layer, std::string_view state, float clipTime, std::string functionName) {
    Layer* l = FindLayer(layer, "AddEvent");
    const int index = l ? FindState(*l, state) : -1;
    if (index < 0) {
        Log::Warning("Animator on " + name() + " has no state " + std::string(state) + " for the event " +
                     functionName + ".");
        return;
    }
    l->states[static_cast<std::size_t>(index)].events.push_back({std::max(0.0f, Finite(clipTime)),
                                                                 std::move(functionName)});
}

// --- Parameters.

void Animator::WarnOnce(int id, const std::string& message) const {
    // Parameter ids, event name hashes and the -1000 - layer values from FindLayer share this
    // list, so an id is reported once whatever the first complaint was. The list is mutable
    // because the const getters warn too.
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    Log::Warning(message);
}

const Animator::Parameter* Animator::FindParameter(int id, AnimatorParameterType type, const char* what) const {
    for (const Parameter& p : parameters_) {
        if (p.hash != id) continue;
        if (p.type == type) return &p;
        WarnOnce(id, std::string("Animator on ") + name() + ": parameter " + p.name + " is not a " + what + ".");
        return nullptr;
    }
    WarnOnce(id, "Animator on " + name() + ": parameter " + std::to_string(id) + " does not exist.");
    return nullptr;
}

Animator::Parameter* Animator::FindParameter(int id, AnimatorParameterType type, const char* what) {
    // Dropping const is allowed because this overload runs on a non-const animator, whose
    // parameters are modifiable.
    return const_cast<Parameter*>(std::as_const(*this).FindParameter(id, type, what));
}

bool Animator::HasParameter(int id) const {
    return std::any_of(parameters_.begin(), parameters_.end(), [id](const Parameter& p) { return p.hash == id; });
}

void Animator::SetFloat(int id, float value) {
    // A non-finite value is dropped before the lookup, so it keeps the old value and gives no
    // warning, even for an unknown id.
    if (!std::isfinite(value)) return;
    if (Parameter* p = FindParameter(id, AnimatorParameterType::Float, "float")) p->value = value;
}
float Animator::GetFloat(int id) const {
    const Parameter* p = FindParameter(id, AnimatorParameterType::Float, "float");
    return p ? p->value : 0;
}
void Animator::SetBool(int id, bool value) {
    if (Parameter* p = FindParameter(id, AnimatorParameterType::Bool, "bool")) p->value = value ? 1 : 0;
}
bool Animator::GetBool(int id) const {
    const Parameter* p = FindParameter(id, AnimatorParameterType::Bool, "bool");
    return p && p->value != 0;
}
void Animator::SetInteger(int id, int value) {
    // The three parameter types share one float field, which holds whole numbers exactly up to
    // 16777216.
    if (Parameter* p = FindParameter(id, AnimatorParameterType::Int, "int")) p->value = static_cast<float>(value);
}
int Animator::GetInteger(int id) const {
    const Parameter* p = FindParameter(id, AnimatorParameterType::Int, "int");
    return p ? static_cast<int>(p->value) : 0;
}

// --- Layers.

Animator::Layer* Animator::FindLayer(int layer, const char* what) {
    if (layer >= 0 && layer < layerCount()) return &layers_[static_cast<std::size_t>(layer)];
    WarnOnce(-1000 - layer, std::string("Animator on ") + name() + ": " + what + " on the missing layer " +
                                std::to_string(layer) + ".");
    return nullptr;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    for (int i = 0; i < layerCount(); ++i)
        if (layers_[static_cast<std::size_t>(i)].name == layerName) return i;
    return -1;
}

std::string Animator::GetLayerName(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<std::size_t>(layer)].name : std::string();
}

void Animator::SetLayerWeight(int layer, float weight) {
    Layer* l = FindLayer(layer, "SetLayerWeight");
    // The lookup comes first so that a missing layer is warned about whatever the weight. NaN is
    // ignored, because clamp would let it through; infinity simply becomes 1.
    if (l == nullptr || layer == 0 || std::isnan(weight)) return;
    l->weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<std::size_t>(layer)].weight : 0;
}

// --- States.

int Animator::FindState(const Layer& layer, std::string_view stateName) const {
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

bool Animator::HasState(int layer, int stateHash) const {
    if (layer < 0 || layer >= layerCount()) return false;
    const auto& states = layers_[static_cast<std::size_t>(layer)].states;
    return std::any_of(states.begin(), states.end(), [stateHash](const State& s) { return s.hash == stateHash; });
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Layer* l = FindLayer(layer, "Play");
    const int index = l ? FindState(*l, stateName) : -1;
    if (index < 0) {
        if (l) Log::Warning("Animator on " + name() + ": Play could not find the state " + std::string(stateName) + ".");
        return;
    }
    const float length = l->states[static_cast<std::size_t>(index)].length;
    // Written as a negation so that NaN counts as "keep the time", just like a negative value. For
    // any other state both start from 0, since the max below lifts them. With a clip of 2 seconds,
    // a normalizedTime of 0.25 starts at 0.5 seconds.
    if (!(normalizedTime >= 0) && l->current.state == index) {
        // Keeps its time.
    } else {
        l->current = {index, std::max(0.0f, Finite(normalizedTime)) * length};
    }
    // A running fade is dropped in both cases, even when the current state keeps its time.
    l->next = {};
    l->transitionDuration = l->transitionElapsed = 0;
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    StartTransition(layer, stateName, normalizedTransitionDuration, normalizedTimeOffset, true);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer,
                                    float normalizedTimeOffset) {
    StartTransition(layer, stateName, transitionSeconds, normalizedTimeOffset, false);
}

void Animator::StartTransition(int layer, std::string_view stateName, float duration, float offset,
                               bool durationIsNormalized) {
    Layer* l = FindLayer(layer, "CrossFade");
    const int index = l ? FindState(*l, stateName) : -1;
    if (index < 0) {
        if (l)
            Log::Warning("Animator on " + name() + ": CrossFade could not find the state " + std::string(stateName) +
                         ".");
        return;
    }
    if (l->next.state == index) return;
    float seconds = std::max(0.0f, Finite(duration));
    if (durationIsNormalized) {
        // The share is taken of the outgoing state's length, before a cut-off fade replaces the
        // current state below. A share of 0.25 of a 2 second clip gives 0.5 seconds; a clip of
        // length 0 gives 0 and so an immediate switch.
        const float from = l->current.state >= 0 ? l->states[static_cast<std::size_t>(l->current.state)].length : 0;
        seconds *= from;
    }
    // A fade that is cut off goes on from the state it was fading into.
    if (l->next.state >= 0) l->current = l->next;
    const Playing start{index, std::max(0.0f, Finite(offset)) * l->states[static_cast<std::size_t>(index)].length};
    // Only a positive duration with a state to leave gets past this point. A layer with a next
    // state therefore has a transitionDuration above 0, which GetTransitionProgress relies on when
    // it divides.
    if (seconds <= 0 || l->current.state < 0) {
        l->current = start;
        l->next = {};
        l->transitionDuration = l->transitionElapsed = 0;
        return;
    }
    l->next = start;
    l->transitionDuration = seconds;
    l->transitionElapsed = 0;
}

AnimatorStateInfo Animator::InfoOf(const Layer& layer, const Playing& playing) const {
    if (playing.state < 0) return {};
    const State& s = layer.states[static_cast<std::size_t>(playing.state)];
    // A looping 2 second clip after 5 seconds answers 2.5, while one that does not loop stops at
    // 1. A clip of length 0 answers 0 rather than dividing by zero.
    float normalized = s.length > 0 ? playing.time / s.length : 0;
    if (!s.loop) normalized = std::min(normalized, 1.0f);
    return {s.hash, s.name, normalized, s.length, s.loop};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return layer >= 0 && layer < layerCount()
               ? InfoOf(layers_[static_cast<std::size_t>(layer)], layers_[static_cast<std::size_t>(layer)].current)
               : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    return layer >= 0 && layer < layerCount()
               ? InfoOf(layers_[static_cast<std::size_t>(layer)], layers_[static_cast<std::size_t>(layer)].next)
               : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<std::size_t>(layer)].next.state >= 0;
}

float Animator::GetTransitionProgress(int layer) const {
    if (!IsInTransition(layer)) return 0;
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    return std::clamp(l.transitionElapsed / l.transitionDuration, 0.0f, 1.0f);
}

// The comparison also turns NaN into 0. At speed 0, Step returns early and neither states nor
// fades move.
void Animator::SetSpeed(float speed) { speed_ = std::isfinite(speed) && speed > 0 ? speed : 0; }

// --- Time.

void Animator::Update() { Step(engine::Time::deltaTime()); }

void Animator::Step(float deltaTime) {
    const float dt = std::isfinite(deltaTime) && deltaTime > 0 ? deltaTime * speed_ : 0;
    if (dt <= 0) return;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        Layer& l = layers_[i];
        if (l.current.state >= 0) Advance(l, l.current, dt);
        if (l.next.state < 0) continue;
        // Both sides of a fade advance, so both can raise events in the same step. When the fade
        // ends, the new state carries on with the time it has gathered and does not restart.
        Advance(l, l.next, dt);
        l.transitionElapsed += dt;
        if (l.transitionElapsed >= l.transitionDuration) {
            l.current = l.next;
            l.next = {};
            l.transitionDuration = l.transitionElapsed = 0;
        }
    }
}

// Raises each event whose clip time falls in [before, after) of this step,
// once per loop of the clip.
void Animator::Advance(const Layer& layer, Playing& playing, float dt) {
    const State& s = layer.states[static_cast<std::size_t>(playing.state)];
    const float before = playing.time;
    // The time moves before the events are raised, so a receiver that asks for the state's info
    // sees the end of the step. It also moves for states without events.
    playing.time += dt;
    if (s.events.empty() || s.length <= 0) return;
    const float after = s.loop ? playing.time : std::min(playing.time, s.length + dt);
    // Starts at the loop that holds the beginning of the step and visits each one the step
    // touches. With a 1 second looping clip, an event at 0.25 and a step from 0.9 to 1.4, the
    // first pass gives 0.25, already behind, and the second gives 1.25, which is raised. Within a
    // loop, events go in the order they were added, not by time.
    for (float loopStart = std::floor(before / s.length) * s.length; loopStart < after; loopStart += s.length) {
        for (const Event& e : s.events) {
            const float at = loopStart + e.time;
            // Once a clip that does not loop has run past its end, loopStart is no longer 0 and
            // nothing more is raised.
            if (at >= before && at < after && (s.loop || loopStart == 0)) RaiseEvent(layer, s, e);
        }
        if (!s.loop) break;
    }
}

void Animator::RaiseEvent(const Layer& layer, const State& state, const Event& event) {
    bool received = false;
    for (const auto& c : gameObject()->components())
        if (auto* receiver = dynamic_cast<IAnimationEventReceiver*>(c.get()))
            received = receiver->OnAnimationEvent(event.functionName) || received;
    if (!received)
        WarnOnce(StringToHash(event.functionName),
                 "AnimationEvent '" + event.functionName + "' on " + name() + " has no receiver.");
    // The subtractions give valid indices only because the arguments are elements of these
    // vectors, not copies.
    raised_[raisedNext_] = {static_cast<std::size_t>(&layer - layers_.data()),
                            static_cast<std::size_t>(&state - layer.states.data()),
                            static_cast<std::size_t>(&event - state.events.data()), received};
    raisedNext_ = (raisedNext_ + 1) % kEventHistory;
    raisedCount_ = std::min(raisedCount_ + 1, kEventHistory);
}

std::vector<Animator::RaisedEvent> Animator::eventsRaised() const {
    std::vector<RaisedEvent> out;
    out.reserve(raisedCount_);
    // The oldest entry lies raisedCount_ places behind the next write position. After 3 events
    // this is 0; after 70 the write position is 6 and the buffer is full, so it is 6 again. Adding
    // kEventHistory first keeps the unsigned difference from wrapping below zero.
    const std::size_t first = (raisedNext_ + kEventHistory - raisedCount_) % kEventHistory;
    for (std::size_t i = 0; i < raisedCount_; ++i) {
        const Raised& r = raised_[(first + i) % kEventHistory];
        const State& state = layers_[r.layer].states[r.state];
        out.push_back({state.events[r.event].functionName, state.name, r.received});
    }
    return out;
}

}  // namespace hs::media
