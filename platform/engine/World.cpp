/*
 * Creates, awakens, steps and destroys the objects of a World, one frame at a time.
 * AttachComponent sorts each behaviour into the lists that RunFrame walks; Refresh makes it live
 * or not, and its flag in runnable_ decides whether a walk calls it. Destroyed things are marked
 * dead at once, but their memory waits in graveyard_ until the end of the frame, so walks and
 * callers may still hold pointers to them. An exception from a behaviour's hook is logged and the
 * frame goes on.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/Exception.h"
#include "platform/core/Text.h"

namespace hs::engine {

namespace {
// One per thread, so Worlds on different threads do not see each other. WorldScope saves and
// restores it, which lets scopes nest.
thread_local World* currentWorld = nullptr;

// Destroy hooks may ask for more destruction, or create objects in a scene
// that is going; passes bound how long that can go on.
constexpr int kMaxDestroyPasses = 100;

// A fixed hash, unlike std::hash, gives a World of the same name the same seed on every platform
// and run. The unsigned product wraps by definition.
std::int32_t SeedFromName(const std::string& name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return static_cast<std::int32_t>(hash);
}

// Creation breaks ties, so two behaviours never compare equal and the order does not depend on the
// sort used: orders 0, 0, -5 created in that sequence run third, first, second.
bool ByOrder(const Behaviour* a, const Behaviour* b) {
    if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
    return a->creationSequence() < b->creationSequence();
}
}  // namespace

namespace detail {
// Each phase's hooks in order of adding. A hook removed while its phase runs
// is skipped at once; one added then first runs the next time.
struct PhaseHooks {
    struct Entry {
        std::uint64_t id;
        std::function<void()> hook;
        bool removed = false;
    };
    // Entries are shared pointers so that a list held by a running phase and the edited one after
    // it see the same `removed` flag.
    std::array<CopyOnWriteList<std::shared_ptr<Entry>>, kFramePhaseCount> phases;
    // Starts at 1, which leaves 0 to a handle without a hook.
    std::uint64_t nextId = 1;

    void Remove(std::uint64_t id) {
        for (auto& phase : phases) {
            const auto& items = phase.Items();
            auto it = std::find_if(items.begin(), items.end(), [id](const auto& e) { return e->id == id; });
            if (it == items.end()) continue;
            (*it)->removed = true;
            // Carried over as an index, because Edit may hand out a fresh copy of the list in
            // which the iterator has no meaning.
            auto at = it - items.begin();
            auto& edited = phase.Edit();
            edited.erase(edited.begin() + at);
            return;
        }
    }
    bool Has(std::uint64_t id) const {
        for (const auto& phase : phases)
            for (const auto& e : phase.Items())
                if (e->id == id) return true;
        return false;
    }
};
}  // namespace detail

// --- Phase hook handles.

PhaseHookHandle::PhaseHookHandle(PhaseHookHandle&& other) noexcept
    : hooks_(std::move(other.hooks_)), id_(std::exchange(other.id_, 0)) {}

PhaseHookHandle& PhaseHookHandle::operator=(PhaseHookHandle&& other) noexcept {
    if (this != &other) {
        // Without this the hook held so far would go on running with no handle left to remove it.
        Remove();
        hooks_ = std::move(other.hooks_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void PhaseHookHandle::Remove() {
    // The reference is weak, so a handle may outlive its World; removing then only clears the
    // handle.
    if (auto hooks = hooks_.lock()) hooks->Remove(id_);
    hooks_.reset();
    id_ = 0;
}

bool PhaseHookHandle::IsActive() const {
    auto hooks = hooks_.lock();
    return hooks && hooks->Has(id_);
}

// --- Scope.

WorldScope::WorldScope(World& world)
    : previous_(currentWorld), logScope_(world.logger_), schedulerScope_(*world.scheduler_) {
    currentWorld = &world;
}

// Brings back the World of the enclosing scope, so scopes on a thread must end in the reverse
// order of their start.
WorldScope::~WorldScope() { currentWorld = previous_; }

World& World::Current() {
    if (!currentWorld) throw InvalidOperationException("No World is current on this thread.");
    return *currentWorld;
}

World* World::TryCurrent() { return currentWorld; }

// --- Construction.

World::World(std::string name, const Clock& clock, std::filesystem::path dataDirectory)
    : name_(std::move(name)),
      clock_(clock),
      dataDirectory_(std::move(dataDirectory)),
      logger_("[" + name_ + "]"),
      scheduler_(std::make_unique<tasks::Scheduler>(clock)),
      random_(SeedFromName(name_)),
      startSeconds_(clock.NowSeconds()),
      lastFrameSeconds_(startSeconds_),
      hooks_(std::make_shared<detail::PhaseHooks>()),
      layerNames_(32) {
    if (dataDirectory_.empty()) throw ArgumentException("A World needs a data directory.", "dataDirectory");
    std::filesystem::create_directories(dataDirectory_);
    prefs_ = std::make_unique<PlayerPrefs>(dataDirectory_ / "PlayerPrefs.json");
    layerNames_[0] = "Default";
    // Made first and kept by single loads, which pass it to UnloadScenes as the scene to spare.
    scenes_.push_back(std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad", -1, nextSceneHandle_++)));
    persistentScene_ = scenes_.back().get();
    // A nameless scene gives objects created before the first load a place to go.
    scenes_.push_back(std::unique_ptr<Scene>(new Scene("", -1, nextSceneHandle_++)));
    activeScene_ = scenes_.back().get();
}

World::~World() {
    {
        WorldScope scope(*this);
        // Null spares no scene, the persistent one included. Hooks run here while the rest of the
        // World is still whole.
        UnloadScenes(nullptr);
        // The lists hold plain pointers to behaviours, so they are emptied before the graveyard
        // and the objects free them.
        coroutines_.Edit().clear();
        behaviours_.Edit().clear();
        fixedUpdaters_.Edit().clear();
        updaters_.Edit().clear();
        lateUpdaters_.Edit().clear();
        pendingStarts_.clear();
        died_.clear();
        graveyard_.clear();
        objects_.clear();
        // Suspended tasks end now, in this World and while its statics live:
        // their locals may use both as they are destroyed.
        scheduler_->CancelPendingWork();
        // Statics go last-in, first-out: a later one may use an earlier one.
        for (auto it = slotOrder_.rbegin(); it != slotOrder_.rend(); ++it) slots_.erase(*it);
        scheduler_->CancelPendingWork();  // what the statics' ends started
    }
    // Outside the block, because the scope above refers to the scheduler until it closes.
    scheduler_.reset();
}

void World::PutSlot(TypeKey type, std::shared_ptr<void> value) {
    // A type that is set again moves to the end of the order, so it is torn down by its latest
    // setting and listed only once. A null value removes the slot.
    std::erase(slotOrder_, type);
    if (value) {
        slotOrder_.push_back(type);
        slots_[type] = std::move(value);
    } else {
        slots_.erase(type);
    }
}

// --- Calls into behaviours.

template <typename F>
void World::Call(Behaviour& b, const char* hook, F&& f) {
    try {
        f();
    } catch (...) {
        // Puts this World's logger in place for the message, whatever scope the caller has open.
        Logger::Scope log(logger_);
        Log::Exception(std::current_exception(), std::string(hook) + " of " + b.TypeName() + " on '" + b.name() + "'");
    }
}

// Calls `f` on every behaviour that is enabled, active and started, by
// execution order; behaviours added meanwhile wait for the next frame.
// A live behaviour is alive: its destruction makes it not live first, and
// its memory stays until the lists are rid of it at the end of the frame.
template <typename F>
void World::ForEachBehaviour(const CopyOnWriteList<Walked>& list, F&& f) {
    auto held = list.Hold();
    // The flag is read as each turn comes, so a behaviour switched off by an earlier one is
    // skipped in the same walk. Reading it by slot leaves the memory of skipped behaviours
    // untouched.
    for (const Walked& w : *held)
        if (runnable_[w.slot]) f(*w.behaviour);
}

// --- Objects and components.

void World::Register(Object& object) {
    object.world_ = this;
    object.instanceId_ = nextInstanceId_++;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    if (parent && parent->gameObject()->Ending())
        throw MissingObjectException("The parent object has been destroyed.");
    std::unique_ptr<GameObject> owned(new GameObject());
    GameObject* go = owned.get();
    Register(*go);
    go->name_ = std::move(name);
    objects_.emplace(go, std::move(owned));
    std::unique_ptr<Transform> transform(new Transform());
    // Must precede AttachComponent, which copies this pointer into the component, here the
    // Transform itself.
    go->transform_ = transform.get();
    AttachComponent(*go, std::move(transform), 0, 0);
    // Every object begins as a root, in the scene being built if there is one, else in the active
    // scene. A parent is applied afterwards like any later reparenting.
    AddRoot(targetScene_ ? *targetScene_ : *activeScene_, *go);
    if (parent) go->transform_->SetParent(parent, false);
    return go;
}

// Gives a component its identity and, for a Behaviour, its place in the ordered lists.
// `frameHooks` is a set of bits: without the bit for a phase, the behaviour is never visited in
// that phase.
void World::AttachComponent(GameObject& go, std::unique_ptr<Component> component, int order, std::uint8_t frameHooks) {
    Component& c = *component;
    Register(c);
    c.gameObject_ = &go;
    c.transform_ = go.transform_;
    c.order_ = order;
    c.sequence_ = nextSequence_++;
    go.components_.push_back(std::move(component));
    ComponentsChanged(go);
    index_.Added(c);
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    b->frameHooks_ = frameHooks;
    // A slot is an index into runnable_. Freed slots are used first, so the array grows only when
    // none is free. The flag starts at 0 because the behaviour is not live yet.
    if (freeSlots_.empty()) {
        b->slot_ = static_cast<std::uint32_t>(runnable_.size());
        runnable_.push_back(0);
    } else {
        b->slot_ = freeSlots_.back();
        freeSlots_.pop_back();
        runnable_[b->slot_] = 0;
    }
    auto& all = behaviours_.Edit();
    // Keeps the list sorted without a full sort: with orders -5, 0, 0, 10, a new behaviour of
    // order 0 goes just before the 10.
    all.insert(std::upper_bound(all.begin(), all.end(), b, ByOrder), b);
    const Walked walked{b, b->slot_};
    auto insert = [&walked](CopyOnWriteList<Walked>& list) {
        auto& items = list.Edit();
        auto byOrder = [](const Walked& x, const Walked& y) { return ByOrder(x.behaviour, y.behaviour); };
        items.insert(std::upper_bound(items.begin(), items.end(), walked, byOrder), walked);
    };
    if (frameHooks & kFixedUpdateHook) insert(fixedUpdaters_);
    if (frameHooks & kUpdateHook) insert(updaters_);
    if (frameHooks & kLateUpdateHook) insert(lateUpdaters_);
    // During a build Awake waits, so the builder can finish its setup first. Otherwise it runs
    // before this call returns, or on an inactive object once that is activated.
    if (building_ > 0) {
        pendingAwake_.push_back(b);
    } else if (go.activeInHierarchy()) {
        WorldScope scope(*this);
        Awaken({b});
    }
}

void World::Awaken(std::vector<Behaviour*> behaviours) {
    std::stable_sort(behaviours.begin(), behaviours.end(), ByOrder);
    for (Behaviour* b : behaviours) {
        // Checked at each turn, since an earlier Awake may have destroyed or deactivated this one.
        // A behaviour queued twice is stopped by awoken_.
        if (!b->IsAlive() || b->awoken_ || b->destroying_ || !b->gameObject()->activeInHierarchy()) continue;
        // Set before the call, so that an Awake which changes its object's activation does not run
        // a second time.
        b->awoken_ = true;
        Call(*b, "Awake", [b] { b->Awake(); });
        Refresh(*b);
    }
}

void World::EndBuild() {
    // Builds nest, and only the outermost end releases the Awake calls: an object instantiated by
    // a scene's builder wakes with the whole scene.
    if (--building_ > 0) return;
    Awaken(std::exchange(pendingAwake_, {}));
}

// Brings live_ in line with the conditions for it, and is to be called after one of them changes.
// Only a change has an effect, so repeated calls do not repeat OnEnable or OnDisable.
void World::Refresh(Behaviour& b) {
    if (b.watched_) ++watchedBehaviourEpoch_;
    bool wanted = b.IsAlive() && b.awoken_ && !b.destroying_ && b.enabled_ && b.gameObject()->activeInHierarchy();
    if (wanted && !b.live_) {
        // Set before the hook runs: an OnEnable that disables its own behaviour comes back in
        // here, finds it live and switches it off properly.
        b.live_ = true;
        KeepRunnable(b);
        // Switching off and on before Start lists a behaviour twice; RunPendingStarts skips the
        // second by started_.
        if (!b.started_) pendingStarts_.push_back(&b);
        Call(b, "OnEnable", [&b] { b.OnEnable(); });
    } else if (!wanted && b.live_) {
        b.live_ = false;
        KeepRunnable(b);
        // Coroutines end here for good; enabling the behaviour again does not bring them back.
        b.StopAllCoroutines();
        Call(b, "OnDisable", [&b] { b.OnDisable(); });
    }
}

std::vector<Behaviour*> World::BehavioursUnder(GameObject& go, bool includeInactive) const {
    auto out = go.GetComponentsInChildren<Behaviour>(includeInactive);
    std::stable_sort(out.begin(), out.end(), ByOrder);
    return out;
}

void World::ActivationChanged(GameObject& go) {
    WorldScope scope(*this);
    // Inactive ones are included, because a hierarchy that was just switched off still has
    // behaviours to disable.
    for (Behaviour* b : BehavioursUnder(go, true)) {
        // A hook earlier in this loop may have destroyed this one. Its memory lasts until the end
        // of the frame, so it can still be asked.
        if (!b->IsAlive()) continue;
        // One not awoken yet is active and enabled from now on too.
        if (b->watched_) ++watchedBehaviourEpoch_;
        if (!b->awoken_) {
            if (building_ > 0) pendingAwake_.push_back(b);
            else Awaken({b});
        } else {
            Refresh(*b);
        }
    }
}

// A lone root's parts concern no other object: sounds and effects that come
// and go as lone roots leave the hierarchy epoch alone.
void World::ComponentsChanged(GameObject& go) {
    go.ForgetLookups();
    const Transform* t = go.transform_;
    if (t && (t->parent_ || !t->children_.empty())) ++hierarchyEpoch_;
}

void World::AddRoot(Scene& scene, GameObject& go) {
    scene.roots_.push_back(&go);
    go.SetHierarchyScene(&scene);
    ++poseEpoch_;
    // A hierarchy that changed scene is not where a reader of the root saw it.
    if (go.transform_) go.transform_->subtreeStamp_ = poseEpoch_;
}

void World::RemoveRoot(GameObject& go) {
    if (go.scene_) std::erase(go.scene_->roots_, &go);
}

GameObject* World::Instantiate(const ObjectTemplate& objectTemplate, Transform* parent) {
    return Build(objectTemplate, parent, [](GameObject&) {});
}

GameObject* World::Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    return Build(objectTemplate, parent,
                 [&](GameObject& go) { go.transform()->SetPositionAndRotation(position, rotation); });
}

GameObject* World::Build(const ObjectTemplate& objectTemplate, Transform* parent,
                         const std::function<void(GameObject&)>& place) {
    if (!objectTemplate) throw ArgumentNullException("objectTemplate", "The object to instantiate is null.");
    WorldScope scope(*this);
    BeginBuild();
    GameObject* go = nullptr;
    try {
        go = CreateGameObject(objectTemplate.name() + "(Clone)", parent);
        objectTemplate.builder()(*go);
        // After the builder, so the given position wins over one the builder set, and before
        // EndBuild, so Awake already sees it.
        place(*go);
    } catch (...) {
        // A half-built copy is not left behind.
        if (go) DestroyObjectNow(*go);
        // Needed on this path too: a build left open would hold back every later Awake.
        EndBuild();
        throw;
    }
    EndBuild();
    return go;
}

void World::Destroy(Object* target, float delaySeconds) {
    if (!target || !target->IsAlive()) return;
    // Only queued, and carried out at the end of the first frame whose scaled time reaches the due
    // time: asked for at 10 with a delay of 2, it goes at 12 or just after. A negative delay
    // counts as none.
    pendingDestroys_.push_back({Ref<Object>(target), time_.time + std::max(0.0f, delaySeconds)});
}

void World::DestroyImmediate(Object* target) {
    if (!target || !target->IsAlive()) return;
    WorldScope scope(*this);
    DestroyNow(*target);
}

void World::DestroyNow(Object& target) {
    // Transform is asked for before Component, because it is one and would otherwise be torn from
    // its object.
    if (auto* go = dynamic_cast<GameObject*>(&target)) {
        DestroyObjectNow(*go);
    } else if (auto* t = dynamic_cast<Transform*>(&target)) {
        Logger::Scope log(logger_);
        Log::Error("A Transform cannot be destroyed on its own ('" + t->name() + "'); destroy its object instead.");
    } else if (auto* c = dynamic_cast<Component*>(&target)) {
        DestroyComponentNow(*c);
    }
}

// Takes the hierarchy down in passes: mark all, disable all, call OnDestroy on all, then unlink
// and retire. Every hook therefore runs before this pass takes the first object away.
void World::DestroyObjectNow(GameObject& go) {
    if (!go.IsAlive() || go.destroying_) return;
    auto behaviours = BehavioursUnder(go, true);
    // This flag makes Refresh turn the behaviour off below. All are marked before the first hook
    // runs, so no hook can bring another one back to life.
    for (Behaviour* b : behaviours) b->destroying_ = true;
    // A hook that destroys a descendant meanwhile leaves it to this pass.
    go.VisitHierarchy(true, [](const GameObject& o) {
        const_cast<GameObject&>(o).destroying_ = true;
        return true;
    });
    for (Behaviour* b : behaviours) Refresh(*b);
    for (Behaviour* b : behaviours)
        if (b->awoken_ && b->IsAlive()) Call(*b, "OnDestroy", [b] { b->OnDestroy(); });
    // A hook may have destroyed an ancestor, whose own pass then took this object along.
    if (!go.IsAlive()) return;
    go.transform_->Unlink();
    // Children first.
    std::vector<GameObject*> doomed;
    go.VisitHierarchy(true, [&](const GameObject& o) {
        doomed.push_back(const_cast<GameObject*>(&o));
        return true;
    });
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        GameObject* o = *it;
        for (auto& c : o->components_) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            // Refresh has stopped the earlier ones, but OnDestroy may have started more.
            if (b) b->StopAllCoroutines();
            c->life_->alive = false;
            index_.Removed(*c);
            if (b) died_.push_back(b);
            if (b && b->watched_) ++watchedBehaviourEpoch_;
        }
        o->life_->alive = false;
        // Moves ownership without freeing, since the behaviour lists and callers further up may
        // still point to the object.
        auto node = objects_.extract(o);
        if (!node.empty()) graveyard_.push_back(std::move(node.mapped()));
    }
}

void World::UnloadScenes(const Scene* kept) {
    // What OnDestroy hooks create meanwhile lands in a scene that is going,
    // and goes in the next pass. By index: a hook may load another scene.
    for (int pass = 0; pass < kMaxDestroyPasses; ++pass) {
        bool destroyed = false;
        for (std::size_t i = 0, n = scenes_.size(); i < n; ++i) {
            Scene& scene = *scenes_[i];
            if (&scene == kept || scene.roots_.empty()) continue;
            destroyed = true;
            // A copy, because destroying a root takes it out of roots_.
            auto roots = scene.roots_;
            for (GameObject* root : roots) DestroyObjectNow(*root);
        }
        if (!destroyed) break;
    }
    // The Scene objects themselves stay in scenes_, so pointers to an unloaded scene remain valid
    // and only the flag tells.
    for (auto& scene : scenes_)
        if (scene.get() != kept) scene->loaded_ = false;
}

void World::DestroyComponentNow(Component& c) {
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (b) {
        // Stops a second entry, for instance when OnDestroy destroys its own component again.
        if (b->destroying_) return;
        b->destroying_ = true;
        Refresh(*b);
        if (b->awoken_) Call(*b, "OnDestroy", [b] { b->OnDestroy(); });
        b->StopAllCoroutines();
    }
    // OnDestroy may have destroyed the whole object, and this component with it.
    if (!c.IsAlive()) return;
    c.life_->alive = false;
    index_.Removed(c);
    if (b) died_.push_back(b);
    if (b && b->watched_) ++watchedBehaviourEpoch_;
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    ComponentsChanged(*c.gameObject_);
    if (it != list.end()) {
        // Kept until the end of the frame like whole objects, as a behaviour may be destroying
        // itself from one of its own methods.
        graveyard_.push_back(std::move(*it));
        list.erase(it);
    }
}

void World::DontDestroyOnLoad(Object* target) {
    if (!target || !target->IsAlive()) return;
    GameObject* go = dynamic_cast<GameObject*>(target);
    if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
    if (!go) return;
    // A scene holds roots, so the whole hierarchy moves even when a child or one of its components
    // was given.
    GameObject* root = go->transform()->root()->gameObject();
    if (root->scene_ == persistentScene_) return;
    RemoveRoot(*root);
    AddRoot(*persistentScene_, *root);
}

std::vector<GameObject*> World::FindGameObjectsByName(std::string_view name, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (Transform* t : FindObjectsOfType<Transform>(includeInactive))
        if (Text::EqualsIgnoreCase(t->name(), name)) out.push_back(t->gameObject());
    return out;
}

// --- Layers.

void World::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer > 31) throw ArgumentOutOfRangeException("layer", "A layer is a number from 0 to 31.");
    layerNames_[static_cast<size_t>(layer)] = std::move(name);
}

int World::NameToLayer(std::string_view name) const {
    // Layers without a name hold an empty string, so an empty name would otherwise match the first
    // of them.
    if (name.empty()) return -1;
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (layerNames_[i] == name) return static_cast<int>(i);
    return -1;
}

std::string World::LayerToName(int layer) const {
    if (layer < 0 || layer > 31) return {};
    return layerNames_[static_cast<size_t>(layer)];
}

// --- Application events.

template <typename F>
void World::Broadcast(const char* hook, F&& f) {
    WorldScope scope(*this);
    // Walks all behaviours and does not ask whether they are enabled: a disabled one on an active
    // object still hears application events once it has awoken.
    auto held = behaviours_.Hold();
    for (Behaviour* b : *held)
        if (b->IsAlive() && b->awoken_ && b->gameObject()->activeInHierarchy()) Call(*b, hook, [&] { f(*b); });
}

void World::SetApplicationPaused(bool paused) {
    paused_ = paused;
    Broadcast("OnApplicationPause", [paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void World::SetApplicationFocus(bool focused) {
    focused_ = focused;
    Broadcast("OnApplicationFocus", [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void World::Quit() {
    if (quit_) return;
    // Set before the broadcast, so a Quit from within OnApplicationQuit returns at once.
    quit_ = true;
    Broadcast("OnApplicationQuit", [](Behaviour& b) { b.OnApplicationQuit(); });
    WorldScope scope(*this);
    // Comes after the hooks, so that preferences they change are saved as well.
    prefs_->SaveIfDirty();
}

// --- Frame.

PhaseHookHandle World::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    if (!hook) throw ArgumentNullException("hook");
    auto id = hooks_->nextId++;
    hooks_->phases[static_cast<std::size_t>(phase)].Edit().push_back(
        std::make_shared<detail::PhaseHooks::Entry>(detail::PhaseHooks::Entry{id, std::move(hook)}));
    return PhaseHookHandle(hooks_, id);
}

void World::RunHooks(FramePhase phase) {
    auto held = hooks_->phases[static_cast<std::size_t>(phase)].Hold();
    for (const auto& e : *held) {
        if (e->removed) continue;
        try {
            e->hook();
        } catch (...) {
            Log::Exception(std::current_exception(), "Frame phase hook");
        }
    }
}

void World::AdvanceTime() {
    double now = clock_.NowSeconds();
    // A clock that steps back counts as no time passed.
    double real = std::max(0.0, now - lastFrameSeconds_);
    lastFrameSeconds_ = now;
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(real);
    time_.unscaledTime += real;
    time_.realtimeSinceStartup = now - startSeconds_;
    // Only scaled time is capped, and before scaling: a stall of 2 seconds with a maximum of 0.1
    // and a scale of 2 moves `time` by 0.2 but `unscaledTime` by 2.
    double scaled = std::min(real, static_cast<double>(time_.maximumDeltaTime)) * time_.timeScale;
    time_.deltaTime = static_cast<float>(scaled);
    time_.time += scaled;
}

// By execution order, as a walk of every behaviour would meet them, but
// looking only at those that became live since the last pass.
void World::RunPendingStarts() {
    if (pendingStarts_.empty()) return;
    const std::uint64_t listed = nextSequence_;  // added from here on: the next pass
    std::vector<Behaviour*> pass = std::exchange(pendingStarts_, {});
    std::sort(pass.begin(), pass.end(), ByOrder);
    // By index, because JoinStartPass may make the vector grow during the loop.
    for (std::size_t i = 0; i < pass.size(); ++i) {
        Behaviour* b = pass[i];
        if (!b->live_ || b->started_) continue;  // not live: it comes back when it is again
        // Set before the call, so a Start that throws is not repeated and the behaviour still gets
        // its updates.
        b->started_ = true;
        KeepRunnable(*b);
        Call(*b, "Start", [b] { b->Start(); });
        if (!pendingStarts_.empty()) JoinStartPass(pass, i, listed);
    }
}

// A Start that makes a behaviour live which was there when the pass began
// and comes later in the order starts it in this pass, as the walk would
// have reached it; the others wait for the next pass.
void World::JoinStartPass(std::vector<Behaviour*>& pass, std::size_t at, std::uint64_t listed) {
    const Behaviour* current = pass[at];
    // Say the current order is 5 and `listed` is 40. A behaviour of order 10 and sequence 12
    // joins; one of order 0 waits because its turn has passed, and one of sequence 41 because it
    // is new.
    auto waits = [&](const Behaviour* b) { return b->creationSequence() >= listed || !ByOrder(current, b); };
    // The waiting ones move to the front, so those that join form a tail which can be moved over
    // in one piece.
    auto joining = std::stable_partition(pendingStarts_.begin(), pendingStarts_.end(), waits);
    if (joining == pendingStarts_.end()) return;
    pass.insert(pass.end(), joining, pendingStarts_.end());
    pendingStarts_.erase(joining, pendingStarts_.end());
    // Sorts only what is still to come; entries up to the current one have had their turn.
    std::sort(pass.begin() + static_cast<std::ptrdiff_t>(at) + 1, pass.end(), ByOrder);
}

void World::RunFrame() {
    WorldScope scope(*this);
    AdvanceTime();
    input_.BeginFrame();
    scheduler_->SetScaledTime(time_.time);
    // After the time advance and before the starts, so a scene loaded here sees this frame's time
    // and has its Start calls in this frame.
    RunPendingLoads();
    RunHooks(FramePhase::BeginFrame);

    RunPendingStarts();
    const double step = time_.fixedDeltaTime;
    // A step of zero would keep the loop below from ending. Otherwise fixed time catches up in
    // whole steps: going from 0 to 0.05 with a step of 0.02 runs two and leaves 0.01 for later
    // frames.
    if (step > 0) {
        time_.inFixedTimeStep = true;
        // A small tolerance keeps float steps from slipping a frame.
        while (time_.fixedTime + step <= time_.time + 1e-6) {
            time_.fixedTime += step;
            ForEachBehaviour(fixedUpdaters_, [this](Behaviour& b) { Call(b, "FixedUpdate", [&b] { b.FixedUpdate(); }); });
            RunHooks(FramePhase::FixedUpdate);
        }
        time_.inFixedTimeStep = false;
    }
    RunHooks(FramePhase::NetworkTick);

    // A second pass, for behaviours that the fixed steps or network hooks made live, so they have
    // started before this frame's Update.
    RunPendingStarts();
    ForEachBehaviour(updaters_, [this](Behaviour& b) { Call(b, "Update", [&b] { b.Update(); }); });
    RunHooks(FramePhase::Update);

    try {
        scheduler_->RunFrame();
    } catch (...) {
        Log::Exception(std::current_exception(), "Task continuations");
    }
    ResumeCoroutines(false);
    RunHooks(FramePhase::Continuations);

    ForEachBehaviour(lateUpdaters_, [this](Behaviour& b) { Call(b, "LateUpdate", [&b] { b.LateUpdate(); }); });
    RunHooks(FramePhase::LateUpdate);
    RunHooks(FramePhase::NetworkRender);
    RunHooks(FramePhase::CameraAndUI);

    ResumeCoroutines(true);
    RunHooks(FramePhase::EndOfFrame);

    // The order matters from here on: the destroys fill died_ and graveyard_, the lists then drop
    // their pointers, and only after that is the memory freed.
    RunDeferredDestroys();
    ForgetDiedBehaviours();
    std::erase_if(coroutines_.Edit(), [](const auto& s) { return s->finished; });
    graveyard_.clear();
}

// Before their memory goes: the lists hold them until now. Found by address
// alone, so the lists' behaviours are not visited.
void World::ForgetDiedBehaviours() {
    if (died_.empty()) return;
    std::sort(died_.begin(), died_.end());
    // Duplicates must go, because a slot freed twice would be given to two behaviours that then
    // share one flag.
    died_.erase(std::unique(died_.begin(), died_.end()), died_.end());
    auto dead = [this](Behaviour* b) { return std::binary_search(died_.begin(), died_.end(), b); };
    std::erase_if(behaviours_.Edit(), dead);
    for (auto* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_})
        std::erase_if(list->Edit(), [&dead](const Walked& w) { return dead(w.behaviour); });
    std::erase_if(pendingStarts_, dead);
    for (Behaviour* b : died_) {
        HS_ASSERT(!b->live_ && !runnable_[b->slot_], "the walks skip a destroyed behaviour by its flag alone");
        // Freed only now that no list names the behaviour: a reused slot would otherwise switch
        // the dead one back on in a walk.
        freeSlots_.push_back(b->slot_);
    }
    died_.clear();
}

// Runs twice a frame: first for all waits but those for the end of the frame, then, after the
// camera and UI hooks, for those alone. Coroutines started meanwhile are not in the held list.
void World::ResumeCoroutines(bool endOfFrame) {
    using Kind = detail::CoroutineWait::Kind;
    auto held = coroutines_.Hold();
    for (const auto& s : *held) {
        if (s->finished || s->running) continue;
        const auto& w = s->wait;
        bool due = false;
        if (w.kind == Kind::EndOfFrame) {
            due = endOfFrame;
        } else if (!endOfFrame && time_.frameCount > w.frame) {
            // Reached only in a frame after the one noted in the wait, so a loop of waits for zero
            // seconds takes one turn a frame.
            switch (w.kind) {
                case Kind::Frame: due = true; break;
                case Kind::ScaledSeconds: due = time_.time >= w.until; break;
                case Kind::RealSeconds: due = time_.realtimeSinceStartup >= w.until; break;
                case Kind::Predicate:
                    try {
                        due = w.predicate();
                    } catch (...) {
                        // Counting the failed predicate as due lets Resume log the error and stop
                        // the coroutine without running it further.
                        s->error = std::current_exception();
                        due = true;
                    }
                    break;
                default: break;
            }
        }
        if (due) Resume(*s);
    }
}

void World::Resume(detail::CoroutineState& s) {
    if (!s.error) {
        // Marks the frames as in use. A coroutine that stops itself has them destroyed further
        // down, once resume() has returned; destroying a running one is undefined.
        s.running = true;
        // Cleared first, because the body sets its next wait before it suspends again.
        s.wait = {};
        s.stack.back().resume();
        s.running = false;
    }
    // Tested anew and not as an else, since the error may come from a predicate earlier or from
    // the body just resumed.
    if (s.error) {
        auto error = std::exchange(s.error, nullptr);
        Log::Exception(error, "Coroutine of " + s.owner->TypeName() + " on '" + s.owner->name() + "'");
        s.Stop();
    } else if (s.stack.empty()) {
        s.finished = true;
        s.DestroyFrames();
    } else if (s.finished) {
        s.DestroyFrames();  // it stopped itself
    }
}

void World::RunDeferredDestroys() {
    // A destroy requested by OnDestroy of this pass runs in this pass too.
    for (int pass = 0; pass < kMaxDestroyPasses && !pendingDestroys_.empty(); ++pass) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : pendingDestroys_) (d.due <= time_.time ? due : later).push_back(std::move(d));
        // Replaced before the first destroy runs, so requests from hooks go to a list that this
        // loop is not walking.
        pendingDestroys_ = std::move(later);
        if (due.empty()) break;
        // A target may be gone already, through a second request or the destruction of its parent,
        // and is then passed over.
        for (auto& d : due)
            if (Object* target = d.target.Get()) DestroyNow(*target);
    }
}

// --- Object calls of the current World.

void Destroy(Object* target, float delaySeconds) {
    // Goes to the object's own World, which need not be the current one. Instantiate below has no
    // object to ask and so needs a current World.
    if (target) target->world().Destroy(target, delaySeconds);
}
void DestroyImmediate(Object* target) {
    if (target) target->world().DestroyImmediate(target);
}
void DontDestroyOnLoad(Object* target) {
    if (target) target->world().DontDestroyOnLoad(target);
}
GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent) {
    return World::Current().Instantiate(objectTemplate, parent);
}
GameObject* Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    return World::Current().Instantiate(objectTemplate, position, rotation, parent);
}

}  // namespace hs::engine
