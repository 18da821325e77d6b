#pragma once

#include <string>
#include <vector>

#include "platform/mobile/ShareService.h"

namespace hs::engine {
class World;
}

namespace hs::mobile {

// The share sheet without a phone: it records what was offered and answers
// with `result` on the next frame.
class ShareServiceHeadless final : public ShareService {
public:
    struct Offer {
        std::string Subject;
        std::string Text;
    };

    explicit ShareServiceHeadless(engine::World& world) : world_(world) {}

    ShareResult result{true, "headless"};

    void Share(const std::string& subject, const std::string& text, std::function<void(ShareResult)> done) override;
    const std::vector<Offer>& Offers() const { return offers_; }

private:
    engine::World& world_;
    std::vector<Offer> offers_;
};

}  // namespace hs::mobile
