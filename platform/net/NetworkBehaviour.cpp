#include "platform/net/NetworkBehaviour.h"

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkRunner.h"

namespace hs::net {

NetworkRunner* NetworkBehaviour::Runner() const {
    NetworkObject* o = object_.Get();
    return o ? o->Runner() : nullptr;
}

bool NetworkBehaviour::HasStateAuthority() const {
    NetworkObject* o = object_.Get();
    return o != nullptr && o->HasStateAuthority();
}

bool NetworkBehaviour::HasInputAuthority() const {
    NetworkObject* o = object_.Get();
    return o != nullptr && o->HasInputAuthority();
}

PlayerRef NetworkBehaviour::InputAuthority() const {
    NetworkObject* o = object_.Get();
    return o ? o->InputAuthority() : PlayerRef::None();
}

bool NetworkBehaviour::IsSpawned() const {
    NetworkObject* o = object_.Get();
    return o != nullptr && o->IsValid();
}

void NetworkBehaviour::RequireState(const char* what) const {
    NetworkObject* o = object_.Get();
    if (o == nullptr || !o->stateReady_)
        throw InvalidOperationException(TypeName() + ": networked state " + what + " before the object was spawned.");
}

bool NetworkBehaviour::CanWriteState() const {
    if (HasStateAuthority()) return true;
    if (!refusedWriteLogged_) {
        refusedWriteLogged_ = true;
        Log::Warning("[NetworkRunner] Refused a write to the networked state of " + TypeName() +
                     ": this peer has no state authority.");
    }
    return false;
}

bool NetworkBehaviour::FindInput(NetworkInput& out) const {
    NetworkRunner* runner = Runner();
    return runner != nullptr && runner->IsServer() && runner->TryGetInputRecord(InputAuthority(), runner->Tick(), out);
}

void NetworkBehaviour::AddChangeCallback(int firstWord, int count, std::function<void()> callback) {
    changeCallbacks_.push_back(ChangeCallback{firstWord, count, std::move(callback)});
}

void NetworkBehaviour::CaptureRendered() {
    rendered_.assign(static_cast<std::size_t>(StateWordCount()), 0);
    if (!rendered_.empty()) ReadState(rendered_.data());
}

void NetworkBehaviour::DetectChanges() {
    if (changeCallbacks_.empty()) return;
    std::vector<std::uint32_t> now(static_cast<std::size_t>(StateWordCount()), 0);
    if (now.empty()) return;
    ReadState(now.data());
    if (rendered_.size() != now.size()) {
        rendered_ = std::move(now);
        return;
    }
    std::vector<const std::function<void()>*> fire;
    for (const auto& c : changeCallbacks_) {
        for (int i = c.first; i < c.first + c.count; ++i) {
            if (now[static_cast<std::size_t>(i)] != rendered_[static_cast<std::size_t>(i)]) {
                fire.push_back(&c.callback);
                break;
            }
        }
    }
    rendered_ = std::move(now);
    for (const auto* callback : fire) {
        try {
            (*callback)();
        } catch (...) {
            Log::Exception(std::current_exception(), TypeName() + " change callback");
        }
    }
}

}  // namespace hs::net
