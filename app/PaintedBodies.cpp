/*
 * Has each player painted by the phone that holds input authority over it, lets a second of
 * simulated time pass, then compares what the phones' worlds hold. PoseImages turns one world into
 * a map from player name to image bytes, so two phones agree when their maps are equal. Run takes
 * the first phone's map as the reference. Both enter a WorldScope before they ask for the active
 * spawners, so the list is that phone's own.
 */
#include "app/PaintedBodies.h"

#include <cstdint>
#include <map>

#include "camouflage/HiderPaintTargets.h"
#include "camouflage/NetworkPosePaintSync.h"
#include "platform/core/Format.h"
#include "player/PlayerSpawner.h"

namespace hs {

namespace {

// Picked by phone index modulo six, so the seventh phone paints red again.
const Color kColours[] = {Color::red, Color::green, Color::blue, Color::yellow, Color::magenta, Color::cyan};

NetworkPosePaintSync* SyncOf(const PlayerSpawner& player) { return player.GetComponent<NetworkPosePaintSync>(); }

}  // namespace

std::map<std::string, std::vector<std::uint8_t>> PaintedBodies::PoseImages(engine::World& world) {
    engine::WorldScope scope(world);
    std::map<std::string, std::vector<std::uint8_t>> images;
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        const PlayerSpawner* player = ref.Get();
        NetworkPosePaintSync* sync = player && player->IsNetworkObjectValid() ? SyncOf(*player) : nullptr;
        paint::PaintableTexture* texture = sync ? sync->PoseTexture() : nullptr;
        // A body still equal to its initial image is left out, so the map's size counts changed
        // bodies only.
        if (texture && texture->Current() && texture->Current()->image().Bytes() != texture->initialImage().Bytes())
            images[player->PlayerName()] = texture->Current()->image().Bytes();
    }
    return images;
}

bool PaintedBodies::Run(engine::testing::Sim& sim, const std::vector<Phone>& phones, double frameSeconds,
                        std::ostream& out) {
    for (std::size_t i = 0; i < phones.size(); ++i) {
        engine::WorldScope scope(*phones[i].world);
        for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
            PlayerSpawner* player = ref.Get();
            // The other phones hold this body too but must not paint it: they can show the dab
            // only if it reached them.
            if (!player || !player->IsNetworkObjectValid() || !player->HasInputAuthority()) continue;
            NetworkPosePaintSync* sync = SyncOf(*player);
            if (sync && HiderPaintTargets::PaintDab(*sync, 0.45f, kColours[i % std::size(kColours)]))
                phones[i].say("paints a dab on its body");
        }
    }
    const double until = sim.clock().NowSeconds() + 1.0;
    sim.RunUntil([&] { return sim.clock().NowSeconds() >= until; }, 2.0, frameSeconds);

    const auto host = PoseImages(*phones.front().world);
    // Equal maps alone would also pass when no paint took anywhere, hence the count.
    bool same = host.size() == phones.size();
    for (const Phone& phone : phones) {
        const auto seen = PoseImages(*phone.world);
        phone.say(Format("sees {0} painted bodies", static_cast<int>(seen.size())));
        if (seen != host) {
            out << "hideseek: " << phone.name << " does not show the painted bodies as the host does.\n";
            same = false;
        }
    }
    if (host.size() != phones.size()) out << "hideseek: the host does not show every player's paint.\n";
    return same;
}

}  // namespace hs
