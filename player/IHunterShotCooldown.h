#pragma once

namespace hs {

// The match state's shot cooldown as the shoot button shows it (seconds);
// the component that holds the match rules answers it.
class IHunterShotCooldown {
public:
    virtual float HunterShotCooldownSeconds() const = 0;

protected:
    ~IHunterShotCooldown() = default;
};

}  // namespace hs
