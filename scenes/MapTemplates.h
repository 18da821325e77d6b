#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/AssetReference.h"
#include "platform/core/Vector3.h"
#include "platform/engine/World.h"

namespace hs {

// The playable maps, read from their data files (assets/maps/maps.json
// lists them in map-number order). Each becomes a template the maps'
// loader instantiates: the geometry's boxes and the players' spawn points.
class MapTemplates {
public:
    struct Box {
        std::string name;
        Vector3 center;
        Vector3 size;
    };
    struct SpawnPoint {
        std::string name;
        Vector3 position;
        float yaw = 0;
    };
    struct MapData {
        std::string name;
        std::string nameKey;
        Vector3 origin;
        std::vector<Box> boxes;
        std::vector<SpawnPoint> spawnPoints;
    };

    // Reads one map file; throws ArgumentException naming what is wrong.
    static MapData Parse(const std::string& json, const std::string& source);
    // Reads every map of `directory` (its maps.json); a map file that does
    // not read is logged and left out.
    static std::vector<MapData> LoadDirectory(const std::filesystem::path& directory);
    static assets::AssetReference ToReference(const MapData& map);

    // The World's maps, set by the game's preparation; empty otherwise.
    static std::vector<MapData>& Of(engine::World& world);
    static std::vector<assets::AssetReference> References(engine::World& world);
};

}  // namespace hs
