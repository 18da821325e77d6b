#pragma once

namespace hs {

namespace engine {
class GameObject;
}

// Something a player can look at and use in the world (the settings stand).
class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual bool CanInteract(engine::GameObject* interactor) = 0;
    virtual void Interact(engine::GameObject* interactor) = 0;
    virtual void OnLookEnter(engine::GameObject* interactor) = 0;
    virtual void OnLookExit(engine::GameObject* interactor) = 0;
};

}  // namespace hs
