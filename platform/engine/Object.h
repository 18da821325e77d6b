#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Exception.h"

namespace hs::engine {

class World;

// Thrown when code reaches through a Ref whose target is gone or was never
// set; the frame loop logs it like any other exception from a hook.
HS_DECLARE_EXCEPTION(MissingObjectException, InvalidOperationException)

// Shared with every Ref to one object; cleared when the object is destroyed
// (at the end of the frame for Destroy, at once for DestroyImmediate).
struct ObjectLife {
    bool alive = true;
};

// Base of game objects and components: a name, a per-World instance id and a
// liveness flag that Refs read.
class Object {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const = 0;
    virtual void SetName(std::string name) = 0;

    // Unique within the World, never reused.
    std::int32_t GetInstanceID() const { return instanceId_; }
    World& world() const { return *world_; }

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

protected:
    Object() = default;

private:
    friend class World;
    World* world_ = nullptr;
    std::int32_t instanceId_ = 0;
    std::shared_ptr<ObjectLife> life_ = std::make_shared<ObjectLife>();
};

}  // namespace hs::engine
