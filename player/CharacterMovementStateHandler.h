#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"

namespace hs {

// One character set's movement state as this peer shows it: a mirror of the
// set controller's networked state, with a change event for the buttons,
// rigs and ceiling watch.
class CharacterMovementStateHandler final : public engine::Behaviour {
public:
    static constexpr int kExecutionOrder = -2;

    enum class State : std::int32_t {
        None = 0,
        Normal = 1,
        Attached = 2,
    };

    engine::SceneEvent<State> onStateChanged;

    State CurrentState() const { return currentState; }
    // Raises the event only when the state changes.
    void SetState(State state);

protected:
    void Start() override { SetState(State::Normal); }
    void OnDestroy() override { onStateChanged.RemoveAllListeners(); }

private:
    State currentState = State::None;
};

std::string ToString(CharacterMovementStateHandler::State state);

}  // namespace hs
