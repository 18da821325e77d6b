/*
 * Keeps one store link per World, built on the first read unless one was set before.
 */
#include "services/GameLink.h"

#include <optional>

#include "platform/engine/Application.h"
#include "platform/engine/World.h"

namespace hs {
namespace {

struct GameLinkState {
    std::optional<std::string> link;
};

}  // namespace

const std::string& GameLink::Get() {
    GameLinkState& state = engine::World::Current().Slot<GameLinkState>();
    // Tests for presence, not for content: a link given to Set before the first Get is kept, even
    // an empty one.
    if (!state.link) state.link = StoreDetailsLink(engine::Application::identifier());
    return *state.link;
}

void GameLink::Set(std::string link) { engine::World::Current().Slot<GameLinkState>().link = std::move(link); }

std::string GameLink::StoreDetailsLink(std::string_view applicationId) {
    return "market://details?id=" + std::string(applicationId);
}

}  // namespace hs
