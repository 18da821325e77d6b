#pragma once

#include <memory>
#include <string>

namespace hs::engine {
class World;
}

namespace hs::mobile {

// The system clipboard, as far as the game uses it: putting a text on it.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
};

// The clipboard of a World (a headless recorder unless another was installed).
class Clipboard {
public:
    static ClipboardService& Of(engine::World& world);
    static void Install(engine::World& world, std::shared_ptr<ClipboardService> service);
};

}  // namespace hs::mobile
