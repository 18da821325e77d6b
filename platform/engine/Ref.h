#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/engine/Object.h"

namespace hs::engine {

// The handle for every stored reference to an object or a component. It
// compares equal to nullptr once its target is destroyed, so code that
// resumes later (a coroutine, a task continuation) checks it instead of
// holding a raw pointer that may dangle.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <typename U>
        requires std::convertible_to<U*, T*>
    Ref(U* target) : ptr_(target), life_(target ? target->Life() : nullptr) {}
    template <typename U>
        requires std::convertible_to<U*, T*>
    Ref(U& target) : Ref(&target) {}
    template <typename U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

    // The target while it lives, else nullptr.
    T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }

    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    // A Ref to a live target of type U, else an empty one.
    template <typename U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    // True for a Ref that once had a target which has since been destroyed.
    bool WasDestroyed() const { return life_ && !life_->alive; }

    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    template <typename U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.Get() == b.Get();
    }
    template <typename U>
        requires std::convertible_to<U*, T*> || std::convertible_to<T*, U*>
    friend bool operator==(const Ref& a, U* b) {
        return a.Get() == b;
    }

private:
    template <typename U>
    friend class Ref;

    T& Checked() const {
        T* p = Get();
        if (!p) {
            throw MissingObjectException(life_ ? "The object has been destroyed but is still being accessed."
                                               : "The object reference is not set.");
        }
        return *p;
    }

    T* ptr_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

template <typename T>
Ref(T*) -> Ref<T>;

}  // namespace hs::engine
