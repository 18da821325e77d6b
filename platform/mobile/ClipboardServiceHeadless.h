#pragma once

#include <string>
#include <vector>

#include "platform/mobile/ClipboardService.h"

namespace hs::engine {
class World;
}

namespace hs::mobile {

// A clipboard without a device: it holds the last text and records every
// write, for tests to read.
class ClipboardServiceHeadless final : public ClipboardService {
public:
    // The headless clipboard of a World, installing one if another kind is there.
    static ClipboardServiceHeadless& Of(engine::World& world);

    void SetText(const std::string& text) override { writes_.push_back(text); }
    std::string GetText() const override { return writes_.empty() ? std::string() : writes_.back(); }
    const std::vector<std::string>& writes() const { return writes_; }

private:
    std::vector<std::string> writes_;
};

}  // namespace hs::mobile
