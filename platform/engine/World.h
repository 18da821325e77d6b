#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ComponentIndex.h"
#include "platform/engine/CopyOnWriteList.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeKey.h"
#include "platform/tasks/Scheduler.h"

namespace hs::engine {

// The phases of one frame, in order. Layers above the engine (network,
// tweens, cameras, UI) hook into them with World::AddPhaseHook; a phase's
// hooks run after the engine's own work in that phase, in order of adding.
enum class FramePhase {
    BeginFrame,     // after time advanced and input was read
    FixedUpdate,    // after each fixed step's FixedUpdate calls
    NetworkTick,    // network ticks due this frame
    Update,         // after every Update
    Continuations,  // after task continuations and routine resumptions
    LateUpdate,     // after every LateUpdate
    NetworkRender,  // network render and change callbacks
    CameraAndUI,    // camera and UI passes
    EndOfFrame,     // after end-of-frame routines, before deferred destroys
};
inline constexpr int kFramePhaseCount = 9;

namespace detail {
struct PhaseHooks;
}

// Removes its phase hook when destroyed or on Remove(); safe to outlive the
// World.
class [[nodiscard]] PhaseHookHandle {
public:
    PhaseHookHandle() = default;
    PhaseHookHandle(PhaseHookHandle&& other) noexcept;
    PhaseHookHandle& operator=(PhaseHookHandle&& other) noexcept;
    ~PhaseHookHandle() { Remove(); }
    void Remove();
    bool IsActive() const;

private:
    friend class World;
    PhaseHookHandle(std::weak_ptr<detail::PhaseHooks> hooks, std::uint64_t id) : hooks_(std::move(hooks)), id_(id) {}
    std::weak_ptr<detail::PhaseHooks> hooks_;
    std::uint64_t id_ = 0;
};

// One running copy of the app: its scenes and objects, frame loop, time,
// scheduler, logger and the game's statics (slots). Several Worlds can run
// in one process and thread; World::Current() is the one whose frame (or
// WorldScope) is active.
class World {
public:
    // `dataDirectory` holds this World's files (preferences in
    // PlayerPrefs.json); it is created if missing. The game random is seeded
    // from the name, so a run replays; reseed it with random().InitState.
    World(std::string name, const Clock& clock, std::filesystem::path dataDirectory);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Throws InvalidOperationException when no World is current.
    static World& Current();
    static World* TryCurrent();

    const std::string& name() const { return name_; }
    const Clock& clock() const { return clock_; }
    const std::filesystem::path& dataDirectory() const { return dataDirectory_; }
    Logger& logger() { return logger_; }
    tasks::Scheduler& scheduler() { return *scheduler_; }
    ApplicationInfo& application() { return application_; }
    PlayerPrefs& playerPrefs() { return *prefs_; }
    InputState& input() { return input_; }
    Random& random() { return random_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    // From the clock at the call (time().realtimeSinceStartup is the frame's).
    double RealtimeSinceStartup() const { return clock_.NowSeconds() - startSeconds_; }

    // --- Slots: the game's statics, one value per type per World.
    // The value of type T, created with T's default constructor on first use.
    template <typename T>
    T& Slot() {
        if (T* existing = TryGetSlot<T>()) return *existing;
        return SetSlot<T>();
    }
    template <typename T>
    T* TryGetSlot() const {
        auto it = slots_.find(TypeKeyOf<T>());
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // Replaces any value held for T.
    template <typename T, typename... Args>
    T& SetSlot(Args&&... args) {
        auto value = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *value;
        PutSlot(TypeKeyOf<T>(), std::move(value));
        return ref;
    }
    template <typename T>
    void ClearSlot() {
        PutSlot(TypeKeyOf<T>(), nullptr);
    }

    // --- Frame loop.
    // One frame at the clock's current time, under this World's scope.
    void RunFrame();
    PhaseHookHandle AddPhaseHook(FramePhase phase, std::function<void()> hook);

    // --- Application events, forwarded to every behaviour on an active
    // object, by execution order.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);
    // OnApplicationQuit everywhere, then saves changed preferences; the app
    // stops stepping a World that quit.
    void Quit();
    bool isPaused() const { return paused_; }
    bool isFocused() const { return focused_; }
    bool hasQuit() const { return quit_; }

    // --- Objects.
    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // A new object built by the template, named "<name>(Clone)", under
    // `parent` or at the root of the active scene. Awake and OnEnable run
    // when the build is over.
    GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);
    // The same, placed at a world pose.
    GameObject* Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // Deferred to the end of the frame (or of the frame in which the delay,
    // in scaled seconds, has passed). The object stays where it is until then.
    void Destroy(Object* target, float delaySeconds = 0);
    // At once, with OnDisable and OnDestroy; the memory is kept until the end
    // of the frame, so a hook may destroy its own object.
    void DestroyImmediate(Object* target);
    // Moves the object's hierarchy into the persistent scene.
    void DontDestroyOnLoad(Object* target);

    // Components of type T in every loaded scene, in hierarchy order (scene
    // by scene as LoadedScenes lists them, roots in order, each object
    // before its children, an object's components in order). Answered from
    // an index of the components of each type asked for.
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        const std::vector<void*>& found = FindIndexed(TypeKeyOf<T>(), &ComponentIndex::CastTo<T>, includeInactive);
        std::vector<T*> out;
        out.reserve(found.size());
        for (void* t : found) out.push_back(static_cast<T*>(t));
        return out;
    }
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        const std::vector<void*>& found = FindIndexed(TypeKeyOf<T>(), &ComponentIndex::CastTo<T>, includeInactive);
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    // Objects whose name equals `name` ignoring case, in every loaded scene.
    std::vector<GameObject*> FindGameObjectsByName(std::string_view name, bool includeInactive = true) const;

    // --- Layers: 0 is "Default"; the game names the others.
    void SetLayerName(int layer, std::string name);
    // -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    std::string LayerToName(int layer) const;

    // --- Scenes.
    // Registers a builder by name, and by build index when it is >= 0.
    void RegisterScene(std::string name, int buildIndex, SceneBuilder builder);
    // Loads now. An unknown scene is logged as an error and answers nullptr.
    Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the start of the next frame. An unknown scene is logged as an
    // error and answers nullptr (the load could not begin).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    Scene& GetActiveScene() const { return *activeScene_; }
    Scene& persistentScene() const { return *persistentScene_; }
    // Grows with every change of a Transform's pose and every root that
    // joins a scene: a reader that saw the same number has nothing to redo.
    std::uint64_t poseEpoch() const { return poseEpoch_; }
    // Grows with every change of how objects hang together: a parent or a
    // sibling order changed, or a component was added to or removed from an
    // object with a parent or children. A reader that saw the same number
    // knows every object still has the parent and children it had then, and
    // every object in a hierarchy of more than one its components; lone
    // roots (sounds, effects) come and go without moving it.
    std::uint64_t hierarchyEpoch() const { return hierarchyEpoch_; }
    // Grows whenever a watched behaviour (Behaviour::WatchLiveness) may have
    // become, or stopped being, active and enabled, or was destroyed, and
    // stands still while others (sounds, effects, UI) come and go, so a list
    // of watched ones built at the same number still holds.
    std::uint64_t watchedBehaviourEpoch() const { return watchedBehaviourEpoch_; }
    // Grows whenever an object's layer changes.
    std::uint64_t layerEpoch() const { return layerEpoch_; }
    // The active scene and other loaded ones, then the persistent scene.
    std::vector<Scene*> LoadedScenes() const;
    int AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener);
    void RemoveSceneLoadedListener(int id);

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend class WorldScope;
    friend struct detail::CoroutineState;
    friend void detail::Suspend(detail::CoroutinePromise&, detail::CoroutineWait);

    struct SceneEntry {
        std::string name;
        int buildIndex;
        SceneBuilder builder;
    };
    struct PendingLoad {
        SceneEntry entry;  // a copy: registering more scenes may move the list
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> operation;
    };
    struct PendingDestroy {
        Ref<Object> target;
        double due;
    };
    // An entry of a per-frame hook's list: the behaviour and its slot in
    // runnable_, so the walk reads the flag without visiting the behaviour.
    struct Walked {
        Behaviour* behaviour;
        std::uint32_t slot;
    };

    void PutSlot(TypeKey type, std::shared_ptr<void> value);

    // Finding by type (World.Find.cpp): the matches in hierarchy order, as
    // the cast made them, in a buffer that the next find reuses.
    const std::vector<void*>& FindIndexed(TypeKey type, ComponentIndex::Cast cast, bool includeInactive) const;
    const ComponentIndex::Members& IndexOf(TypeKey type, ComponentIndex::Cast cast) const;
    template <typename F>
    void ForEachLoadedScene(F&& f) const;
    void OrderByPath(const ComponentIndex::Members& members, bool includeInactive) const;
    void OrderByWalk(const ComponentIndex::Members& members, bool includeInactive) const;

    // Life cycle.
    void Register(Object& object);
    void AttachComponent(GameObject& go, std::unique_ptr<Component> component, int order, std::uint8_t frameHooks);
    void ActivationChanged(GameObject& go);
    void ComponentsChanged(GameObject& go);  // after a component was added or removed
    void Refresh(Behaviour& b);
    void Awaken(std::vector<Behaviour*> behaviours);
    void BeginBuild() { ++building_; }
    void EndBuild();
    void DestroyNow(Object& target);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    // Destroys the objects of every scene but `kept`, and marks those scenes
    // unloaded.
    void UnloadScenes(const Scene* kept);
    std::vector<Behaviour*> BehavioursUnder(GameObject& go, bool includeInactive) const;
    void AddRoot(Scene& scene, GameObject& go);
    void RemoveRoot(GameObject& go);
    template <typename F>
    void Call(Behaviour& b, const char* hook, F&& f);
    template <typename F>
    void ForEachBehaviour(const CopyOnWriteList<Walked>& list, F&& f);
    // After live_ or started_ changed.
    void KeepRunnable(const Behaviour& b) { runnable_[b.slot_] = b.live_ && b.started_; }
    template <typename F>
    void Broadcast(const char* hook, F&& f);

    GameObject* Build(const ObjectTemplate& objectTemplate, Transform* parent, const std::function<void(GameObject&)>& place);

    // Frame.
    void AdvanceTime();
    void RunPendingStarts();
    void JoinStartPass(std::vector<Behaviour*>& pass, std::size_t at, std::uint64_t listed);
    void RunHooks(FramePhase phase);
    void ResumeCoroutines(bool endOfFrame);
    void Resume(detail::CoroutineState& state);
    void RunDeferredDestroys();
    void ForgetDiedBehaviours();
    void RunPendingLoads();

    // Scenes.
    const SceneEntry* FindScene(std::string_view name) const;
    const SceneEntry* FindScene(int buildIndex) const;
    Scene* Load(SceneEntry entry, LoadSceneMode mode);  // by value: a builder may register scenes

    std::string name_;
    const Clock& clock_;
    std::filesystem::path dataDirectory_;
    Logger logger_;
    std::unique_ptr<tasks::Scheduler> scheduler_;
    std::unique_ptr<PlayerPrefs> prefs_;
    InputState input_;
    ApplicationInfo application_;
    Random random_;
    TimeState time_;
    double startSeconds_;
    double lastFrameSeconds_;

    std::unordered_map<TypeKey, std::shared_ptr<void>> slots_;
    std::vector<TypeKey> slotOrder_;

    std::shared_ptr<detail::PhaseHooks> hooks_;
    bool paused_ = false;
    bool focused_ = true;
    bool quit_ = false;

    std::int32_t nextInstanceId_ = 1;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t poseEpoch_ = 1;  // above every new transform's version
    std::uint64_t hierarchyEpoch_ = 0;
    std::uint64_t watchedBehaviourEpoch_ = 0;
    std::uint64_t layerEpoch_ = 0;
    int building_ = 0;
    std::vector<Behaviour*> pendingAwake_;
    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    mutable ComponentIndex index_;
    mutable std::vector<void*> found_;
    CopyOnWriteList<Behaviour*> behaviours_;  // by (execution order, creation)
    // The behaviours whose type overrides each per-frame hook, in the same order.
    CopyOnWriteList<Walked> fixedUpdaters_;
    CopyOnWriteList<Walked> updaters_;
    CopyOnWriteList<Walked> lateUpdaters_;
    // By behaviour slot: live and started, so its per-frame hooks run. Most
    // listed behaviours are not (inactive screens and objects), and the
    // walks pass them by here without a cache miss each.
    std::vector<std::uint8_t> runnable_;
    std::vector<std::uint32_t> freeSlots_;  // of behaviours gone from every list
    std::vector<Behaviour*> died_;  // destroyed, still in the lists
    // Behaviours that became live before their Start (some may have been
    // disabled or destroyed since): what the next Start pass looks at.
    std::vector<Behaviour*> pendingStarts_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<PendingDestroy> pendingDestroys_;
    CopyOnWriteList<std::shared_ptr<detail::CoroutineState>> coroutines_;

    std::vector<std::string> layerNames_;
    std::vector<SceneEntry> sceneEntries_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* persistentScene_ = nullptr;
    Scene* targetScene_ = nullptr;  // the scene being built
    int nextSceneHandle_ = 1;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<std::pair<int, std::function<void(Scene&, LoadSceneMode)>>> sceneLoaded_;
    int nextListenerId_ = 1;
};

// Makes a World current on this thread, with its logger and scheduler.
// Nestable: the previous World is current again when the scope ends.
class WorldScope {
public:
    explicit WorldScope(World& world);
    ~WorldScope();
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

private:
    World* previous_;
    Logger::Scope logScope_;
    tasks::Scheduler::Scope schedulerScope_;
};

// The current World's object calls, for game code.
void Destroy(Object* target, float delaySeconds = 0);
void DestroyImmediate(Object* target);
void DontDestroyOnLoad(Object* target);
GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);
GameObject* Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current().FindObjectsOfType<T>(includeInactive);
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().FindObjectOfType<T>(includeInactive);
}

}  // namespace hs::engine
