#pragma once

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace hs::assets {

enum class AsyncOperationStatus { None = 0, Succeeded = 1, Failed = 2 };

// The shared state of one instantiation.
struct InstantiateOperation {
    std::string Key;
    bool IsDone = false;
    AsyncOperationStatus Status = AsyncOperationStatus::None;
    engine::Ref<engine::GameObject> Result;
    std::string Error;
};

// What InstantiateAsync gives: poll IsDone() (a routine waits until it is),
// then read Status() and Result(). An empty handle reads as a failed one.
class AsyncOperationHandle {
public:
    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<InstantiateOperation> op) : op_(std::move(op)) {}

    bool IsValid() const { return op_ != nullptr; }
    bool IsDone() const { return !op_ || op_->IsDone; }
    bool IsCompleted() const { return IsDone(); }
    AsyncOperationStatus Status() const { return op_ ? op_->Status : AsyncOperationStatus::Failed; }
    engine::GameObject* Result() const { return op_ ? op_->Result.Get() : nullptr; }
    const std::string& Key() const;

private:
    std::shared_ptr<InstantiateOperation> op_;
};

}  // namespace hs::assets
