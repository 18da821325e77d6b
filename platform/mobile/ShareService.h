#pragma once

#include <functional>
#include <memory>
#include <string>

namespace hs::engine {
class World;
}

namespace hs::mobile {

struct ShareResult {
    bool Shared = false;
    std::string Target;  // the app the player chose, empty when unknown
};

// The phone's share sheet.
class ShareService {
public:
    virtual ~ShareService() = default;
    // `done` runs on the World's thread once the sheet closed.
    virtual void Share(const std::string& subject, const std::string& text, std::function<void(ShareResult)> done) = 0;

    static ShareService* Of(engine::World& world);
    static void Install(engine::World& world, std::shared_ptr<ShareService> service);
};

}  // namespace hs::mobile
