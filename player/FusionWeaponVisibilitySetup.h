#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetworkBehaviour.h"

namespace hs {

// Puts the gun and everything under it on the local weapon's layer (drawn
// by the gun camera only) or the remote one, and shows the gun camera only
// to its owner. Follows the copy's input authority.
class FusionWeaponVisibilitySetup final : public net::NetworkBehaviour {
public:
    engine::Ref<engine::GameObject> gunObject;
    std::string localWeaponLayerName = "LocalWeapon";
    std::string remoteWeaponLayerName = "Default";
    engine::Ref<engine::GameObject> gunCamera;

    engine::Transform* GetGunTransform() const { return gunObject ? gunObject->transform() : nullptr; }
    // This copy's weapon layer; -1 (logged) when the layer is missing.
    int GetCurrentWeaponRenderLayer() const;

protected:
    void Spawned() override { Apply(HasInputAuthority()); }
    void InputAuthorityGained() override { Apply(true); }
    void InputAuthorityLost() override { Apply(false); }

private:
    int ResolveLayer(bool mine) const;
    void Apply(bool mine);
};

}  // namespace hs
