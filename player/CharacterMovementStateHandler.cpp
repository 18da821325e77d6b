/*
 * Stores a character's movement state and notifies listeners of each change, with a conversion to
 * text.
 */
#include "player/CharacterMovementStateHandler.h"

namespace hs {

void CharacterMovementStateHandler::SetState(State state) {
    if (state == currentState) return;
    // Stored before the event, so a listener that reads CurrentState gets the new value.
    currentState = state;
    onStateChanged.Invoke(state);
}

std::string ToString(CharacterMovementStateHandler::State state) {
    switch (state) {
        case CharacterMovementStateHandler::State::None: return "None";
        case CharacterMovementStateHandler::State::Normal: return "Normal";
        case CharacterMovementStateHandler::State::Attached: return "Attached";
    }
    return {};
}

}  // namespace hs
