// Finding components by type through the World's index, in the order a
// walk of every loaded scene would meet them.
#include <algorithm>

#include "platform/engine/World.h"

namespace hs::engine {

namespace {
// Up to this many matches are put in order by their places in the
// hierarchy; more are picked up by one walk of the loaded scenes.
constexpr std::size_t kMaxOrderedByPath = 32;
}  // namespace

template <typename F>
void World::ForEachLoadedScene(F&& f) const {
    std::size_t index = 0;
    for (const auto& s : scenes_)
        if (s->loaded_ && s.get() != persistentScene_) f(*s, index++);
    f(*persistentScene_, index);
}

const ComponentIndex::Members& World::IndexOf(TypeKey type, ComponentIndex::Cast cast) const {
    if (const ComponentIndex::Members* members = index_.Find(type)) return *members;
    ComponentIndex::Members& members = index_.Start(type, cast);
    for (const auto& [go, owned] : objects_)
        for (const auto& c : go->components_) ComponentIndex::Offer(members, cast, *c);
    return members;
}

const std::vector<void*>& World::FindIndexed(TypeKey type, ComponentIndex::Cast cast, bool includeInactive) const {
    const ComponentIndex::Members& members = IndexOf(type, cast);
    found_.clear();
    if (members.size() <= kMaxOrderedByPath) OrderByPath(members, includeInactive);
    else OrderByWalk(members, includeInactive);
    return found_;
}

void World::OrderByPath(const ComponentIndex::Members& members, bool includeInactive) const {
    // A match's place: its scene's position among the loaded scenes, its
    // root's among the scene's roots, each object's among its siblings down
    // to its own (one up, so that 0 before the component's position on its
    // object puts an object's components before its children).
    std::vector<std::pair<std::vector<std::size_t>, void*>> placed;
    for (const auto& [component, as] : members) {
        const Component* c = component;  // clang 14 cannot capture a structured binding
        const GameObject* go = c->gameObject();
        if (!includeInactive && !go->activeInHierarchy()) continue;
        std::vector<std::size_t> path;
        const auto& parts = go->components_;
        path.push_back(static_cast<std::size_t>(
            std::find_if(parts.begin(), parts.end(), [c](const auto& p) { return p.get() == c; }) - parts.begin()));
        path.push_back(0);
        const GameObject* at = go;
        for (const Transform* parent = at->transform_->parent_; parent; parent = parent->parent_) {
            const auto& siblings = parent->children_;
            path.push_back(1 + static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), at->transform_) -
                                                        siblings.begin()));
            at = parent->gameObject();
        }
        bool inLoadedScene = false;
        ForEachLoadedScene([&](const Scene& scene, std::size_t sceneIndex) {
            auto root = std::find(scene.roots_.begin(), scene.roots_.end(), at);
            if (root == scene.roots_.end()) return;
            inLoadedScene = true;
            path.push_back(static_cast<std::size_t>(root - scene.roots_.begin()));
            path.push_back(sceneIndex);
        });
        if (!inLoadedScene) continue;
        std::reverse(path.begin(), path.end());
        placed.emplace_back(std::move(path), as);
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [path, as] : placed) found_.push_back(as);
}

void World::OrderByWalk(const ComponentIndex::Members& members, bool includeInactive) const {
    ForEachLoadedScene([&](const Scene& scene, std::size_t) {
        for (GameObject* root : scene.roots_)
            root->VisitHierarchy(includeInactive, [&](const GameObject& go) {
                for (const auto& c : go.components_)
                    if (auto it = members.find(c.get()); it != members.end()) found_.push_back(it->second);
                return true;
            });
    });
}

}  // namespace hs::engine
