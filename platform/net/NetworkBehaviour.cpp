/*
 * Answers authority questions through the owning object and finds, at render time, which state
 * words changed. CaptureRendered stores a baseline copy; DetectChanges compares the live words
 * with it, makes them the new baseline and runs the callbacks whose range differs. A write count
 * and the frame of the last hand-out tell it when the comparison can be skipped.
 */
#include "platform/net/NetworkBehaviour.h"

#include <cstring>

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

void NetworkBehaviour::ThrowStateNotReady(const char* what) const {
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

// Null on a peer that is not the server, which makes GetInput return false there.
const Bytes* NetworkBehaviour::FindInputRecord() const {
    NetworkRunner* runner = Runner();
    return runner != nullptr && runner->IsServer() ? runner->FindInputRecord(InputAuthority(), runner->Tick()) : nullptr;
}

void NetworkBehaviour::AddChangeCallback(int firstWord, int count, std::function<void()> callback) {
    changeCallbacks_.push_back(ChangeCallback{firstWord, count, std::move(callback)});
}

void NetworkBehaviour::CaptureRendered() {
    rendered_.assign(static_cast<std::size_t>(StateWordCount()), 0);
    if (!rendered_.empty()) ReadState(rendered_.data());
    NoteCompared();
}

void NetworkBehaviour::NoteCompared() {
    compared_ = true;
    comparedFrame_ = world().time().frameCount;
    comparedAtWrite_ = stateWrites_;
}

// `in` must hold the whole state even if `count` is smaller, because WriteState takes no length.
// Without StateBytes there is nothing to compare, so each call writes and counts as a change.
void NetworkBehaviour::WriteStateIfChanged(const std::uint32_t* in, std::size_t count) {
    const void* live = StateBytes();
    if (live && std::memcmp(live, in, count * sizeof(std::uint32_t)) == 0) return;
    WriteState(in);
    ++stateWrites_;
}

void NetworkBehaviour::DetectChanges() {
    if (changeCallbacks_.empty()) return;
    // A reference taken in frame 9 may still write in frame 10 after that frame's comparison, so
    // with comparedFrame_ 10 a hand-out in frame 9 or later forces a new comparison, and one in
    // frame 8 does not.
    if (compared_ && !MayHaveChangedSince(comparedFrame_) && comparedAtWrite_ == stateWrites_) return;
    const std::size_t words = static_cast<std::size_t>(StateWordCount());
    if (words == 0) return;
    // Most renders find nothing changed: one comparison, no copy.
    const void* live = StateBytes();
    if (live && rendered_.size() == words && std::memcmp(live, rendered_.data(), words * sizeof(std::uint32_t)) == 0) {
        NoteCompared();
        return;
    }
    // Read into the spare copy and swap, so a render allocates nothing.
    renderSpare_.resize(words);
    ReadState(renderSpare_.data());
    rendered_.swap(renderSpare_);
    // Noted before the callbacks run, so a state write made by one of them still counts as new at
    // the next render.
    NoteCompared();
    // The spare now holds the old baseline. If none was captured its size differs, and this pass
    // only sets the baseline without firing.
    if (renderSpare_.size() != words) return;
    const std::uint32_t* now = rendered_.data();
    const std::uint32_t* before = renderSpare_.data();
    // Indexes, not pointers: a callback may add callbacks.
    std::vector<std::size_t> fire;
    for (std::size_t c = 0; c < changeCallbacks_.size(); ++c) {
        const ChangeCallback& callback = changeCallbacks_[c];
        const auto first = static_cast<std::size_t>(callback.first), count = static_cast<std::size_t>(callback.count);
        // Ranges are in words: first 2 and count 3 compare words 2 to 4, 12 bytes.
        if (std::memcmp(now + first, before + first, count * sizeof(std::uint32_t)) != 0) fire.push_back(c);
    }
    for (std::size_t c : fire) {
        try {
            changeCallbacks_[c].callback();
        } catch (...) {
            Log::Exception(std::current_exception(), TypeName() + " change callback");
        }
    }
}

}  // namespace hs::net
