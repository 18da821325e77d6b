/*
 * Reads map data files, checks them and turns them into object templates. LoadDirectory takes the
 * list file and passes the text of each listed file to Parse, which returns a plain record or
 * throws. ToReference wraps one record in a template whose builder makes the objects when it is
 * run. The records in use sit in a slot of the World, so the list behind Of has to be filled
 * before References is called.
 */
#include "scenes/MapTemplates.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "match/MapPlayerSpawnPoints.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Quaternion.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"

namespace hs {

namespace {

struct MapsSlot {
    std::vector<MapTemplates::MapData> maps;
};

// A missing key arrives here as null and fails the array test, so absent and malformed vectors
// give the same error. Whole numbers count too: [1, 2.5, 0] reads, [1, 2] does not.
Vector3 ReadVector(const nlohmann::json& value, const std::string& what) {
    if (!value.is_array() || value.size() != 3) throw ArgumentException(what + " is not three numbers.", what);
    Vector3 v;
    float* out[] = {&v.x, &v.y, &v.z};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number()) throw ArgumentException(what + " is not three numbers.", what);
        *out[i] = value[i].get<float>();
        // A JSON number can be finite as a double yet too large for a float: 1e39 ends up infinite
        // here.
        if (!std::isfinite(*out[i])) throw ArgumentException(what + " is not finite.", what);
    }
    return v;
}

std::string ReadText(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    // The type is tested before get, which on a number would throw the JSON library's own error in
    // place of ArgumentException.
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
        throw ArgumentException(std::string("\"") + key + "\" is missing.", key);
    return it->get<std::string>();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ArgumentException("Cannot read " + path.string() + ".", "path");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

MapTemplates::MapData MapTemplates::Parse(const std::string& json, const std::string& source) {
    // The false turns parse exceptions off, so malformed text comes back as a discarded value.
    nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) throw ArgumentException(source + " is not a JSON object.", "json");
    MapData map;
    map.name = ReadText(root, "name");
    map.nameKey = ReadText(root, "nameKey");
    map.origin = root.contains("origin") ? ReadVector(root["origin"], "origin") : Vector3{};
    if (!root.contains("boxes") || !root["boxes"].is_array()) throw ArgumentException("\"boxes\" is missing.", "boxes");
    for (const auto& box : root["boxes"]) {
        if (!box.is_object()) throw ArgumentException("A box is not an object.", "boxes");
        // Calling value needs an object, hence the check above; its null default leaves a missing
        // key for ReadVector to report.
        Box b{ReadText(box, "name"), ReadVector(box.value("center", nlohmann::json()), "center"),
              ReadVector(box.value("size", nlohmann::json()), "size")};
        if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0)
            throw ArgumentException("Box " + b.name + " has no volume.", "size");
        map.boxes.push_back(std::move(b));
    }
    if (!root.contains("spawnPoints") || !root["spawnPoints"].is_array() || root["spawnPoints"].empty())
        throw ArgumentException("\"spawnPoints\" is missing or empty.", "spawnPoints");
    for (const auto& point : root["spawnPoints"]) {
        if (!point.is_object()) throw ArgumentException("A spawn point is not an object.", "spawnPoints");
        SpawnPoint p{ReadText(point, "name"), ReadVector(point.value("position", nlohmann::json()), "position"),
                     point.value("yaw", 0.0f)};
        if (!std::isfinite(p.yaw)) throw ArgumentException("Spawn point " + p.name + " has no yaw.", "yaw");
        map.spawnPoints.push_back(std::move(p));
    }
    return map;
}

// The result follows the order of the list, but a map left out moves the later ones up: of a, b
// and c with b unreadable, c is at index 1. Without a readable list the result is empty.
std::vector<MapTemplates::MapData> MapTemplates::LoadDirectory(const std::filesystem::path& directory) {
    std::vector<MapData> maps;
    std::string list;
    try {
        list = ReadFile(directory / "maps.json");
    } catch (const Exception& e) {
        Log::Error(e.Message());
        return maps;
    }
    nlohmann::json index = nlohmann::json::parse(list, nullptr, false);
    if (index.is_discarded() || !index.contains("maps") || !index["maps"].is_array()) {
        Log::Error("The map list " + (directory / "maps.json").string() + " does not read.");
        return maps;
    }
    for (const auto& entry : index["maps"]) {
        // An entry that is no string becomes an empty name, which the check below rejects and
        // logs.
        const std::string file = entry.is_string() ? entry.get<std::string>() : "";
        try {
            // Only files of the maps' own folder.
            if (file.empty() || std::filesystem::path(file).filename().string() != file)
                throw ArgumentException("The map entry '" + file + "' is not a file name.", "maps");
            maps.push_back(Parse(ReadFile(directory / file), file));
        } catch (const Exception& e) {
            Log::Error("Map " + file + " left out: " + e.Message());
        } catch (const std::exception& e) {
            // Takes errors of the JSON library too, such as the type error for a yaw given as
            // text.
            Log::Error("Map " + file + " left out: " + e.what());
        }
    }
    return maps;
}

// The builder captures a copy of the record, so the template stays valid after the list is changed
// or gone, and later edits to a record do not reach it.
assets::AssetReference MapTemplates::ToReference(const MapData& map) {
    return assets::AssetReference{
        "Map/" + map.name, engine::ObjectTemplate("Map " + map.name, [map](engine::GameObject& root) {
            engine::World& world = engine::World::Current();
            root.transform()->SetPosition(map.origin);
            engine::GameObject* geometry = world.CreateGameObject("Geometry", root.transform());
            for (const Box& box : map.boxes) {
                engine::GameObject* object = world.CreateGameObject(box.name, geometry->transform());
                // Centres are local, so the map moves as a whole: with origin (100, 0, 0) a centre
                // of (2, 1, 0) lands at (102, 1, 0), if nothing else moves or turns the parents.
                object->transform()->SetLocalPosition(box.center);
                object->AddComponent<physics::BoxCollider>()->SetSize(box.size);
            }
            engine::GameObject* pointsObject = world.CreateGameObject("PlayerSpawnPoints", root.transform());
            auto* points = pointsObject->AddComponent<MapPlayerSpawnPoints>();
            for (const SpawnPoint& p : map.spawnPoints) {
                engine::GameObject* object = world.CreateGameObject(p.name, pointsObject->transform());
                object->transform()->SetLocalPosition(p.position);
                object->transform()->SetLocalRotation(Quaternion::Euler(0, p.yaw, 0));
                points->PlayersPosition.emplace_back(object->transform());
            }
        })};
}

std::vector<MapTemplates::MapData>& MapTemplates::Of(engine::World& world) { return world.Slot<MapsSlot>().maps; }

std::vector<assets::AssetReference> MapTemplates::References(engine::World& world) {
    std::vector<assets::AssetReference> refs;
    for (const MapData& map : Of(world)) refs.push_back(ToReference(map));
    return refs;
}

}  // namespace hs
