#pragma once

#include <memory>
#include <vector>

namespace hs::engine {

// A list that the frame walks as it stood when the walk began, while what
// the walk calls may change it. A walk holds the current version; a change
// made while a walk holds it copies the list once, so a walk that changes
// nothing copies nothing.
template <typename T>
class CopyOnWriteList {
public:
    using Version = std::shared_ptr<const std::vector<T>>;

    // The list as it stands; later changes leave this version alone.
    Version Hold() const { return items_; }
    const std::vector<T>& Items() const { return *items_; }
    // The list to change in place, copied first when a walk holds it.
    std::vector<T>& Edit() {
        if (items_.use_count() > 1) items_ = std::make_shared<std::vector<T>>(*items_);
        return *items_;
    }

private:
    std::shared_ptr<std::vector<T>> items_ = std::make_shared<std::vector<T>>();
};

}  // namespace hs::engine
