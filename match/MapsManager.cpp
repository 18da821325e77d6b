/*
 * Loads, shows and releases map instances on each peer and keeps them in step with the map
 * confirmed by the state authority. The ForEveryone calls send RPCs whose handlers run the local
 * steps; a confirmation is also written to networked state, so it reaches ApplyConfirmedMapLocal
 * by RPC, by change callback or from Spawned. That method only records the index until the local
 * preload is done, and the end of the preload picks it up. Because loading spans frames, the
 * routines check the confirmed index or mapStateVersion again after waiting.
 */
#include "match/MapsManager.h"

#include "match/MapPlayerSpawnPoints.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"

namespace hs {

namespace {
// Held in a world slot rather than a static, so each world has its own manager.
struct MapsManagerSlot {
    engine::Ref<MapsManager> instance;
};
}  // namespace

MapsManager* MapsManager::Instance() {
    engine::World* world = engine::World::TryCurrent();
    MapsManagerSlot* slot = world ? world->TryGetSlot<MapsManagerSlot>() : nullptr;
    return slot ? slot->instance.Get() : nullptr;
}

void MapsManager::Awake() {
    world().Slot<MapsManagerSlot>().instance = this;
    // One callback for either word: both change together at a confirmation.
    AddChangeCallback(0, Words, [this] { TryApplyConfirmedMapState(); });
}

void MapsManager::OnDestroy() {
    // Clears the slot only if it still points here, so destroying an old manager does not
    // unregister one that has since taken its place.
    if (auto* slot = world().TryGetSlot<MapsManagerSlot>(); slot && slot->instance.Get() == this)
        slot->instance.Reset();
}

void MapsManager::Spawned() {
    EnsureStorage();
    // Covers a peer on which this object spawns after the map was confirmed: the networked words
    // already hold the answer.
    TryApplyConfirmedMapState();
    Log::Info(Format("[MapsManager] Spawned. HasStateAuthority: {0}", HasStateAuthority()));
}

// --- Queries.

bool MapsManager::IsInitialized() const {
    // storageReady is needed for an empty prefab list, where the sizes match at 0 before any
    // setup. The size checks make EnsureStorage rebuild if the prefab list changes length.
    return storageReady && loadedMapInstances.size() == mapPrefabs.size() && isLoadingMap.size() == mapPrefabs.size();
}

bool MapsManager::IsMapLoaded(int index) const {
    return IsInitialized() && index >= 0 && index < MapCount() &&
           loadedMapInstances[static_cast<std::size_t>(index)].Get() != nullptr;
}

bool MapsManager::IsMapIndexConfigured(int index) const {
    return index >= 0 && index < MapCount() && mapPrefabs[static_cast<std::size_t>(index)].RuntimeKeyIsValid();
}

void MapsManager::EnsureStorage() {
    if (IsInitialized()) return;
    loadedMapInstances.assign(mapPrefabs.size(), nullptr);
    isLoadingMap.assign(mapPrefabs.size(), false);
    storageReady = true;
}

bool MapsManager::IsValidMapIndex(int index) const {
    if (mapPrefabs.empty()) {
        Log::Error("[MapsManager] No map prefabs assigned.");
        return false;
    }
    if (index < 0 || index >= MapCount()) {
        Log::Error(Format("[MapsManager] Invalid map index: {0}", index));
        return false;
    }
    if (!mapPrefabs[static_cast<std::size_t>(index)].RuntimeKeyIsValid()) {
        Log::Error(Format("[MapsManager] Map prefab at index {0} is null.", index));
        return false;
    }
    return true;
}

// Tries the remembered index first, then falls back to the first loaded instance that is active.
// The remembered index alone does not prove a map is on show, since an instance can be deactivated
// without resetting it.
engine::GameObject* MapsManager::GetVisibleMapInstance() const {
    auto live = [&](int i) -> engine::GameObject* {
        if (i < 0 || i >= static_cast<int>(loadedMapInstances.size())) return nullptr;
        engine::GameObject* o = loadedMapInstances[static_cast<std::size_t>(i)].Get();
        return o && o->activeSelf() ? o : nullptr;
    };
    if (engine::GameObject* current = live(currentVisibleMapIndex)) return current;
    for (int i = 0; i < static_cast<int>(loadedMapInstances.size()); ++i)
        if (engine::GameObject* o = live(i)) return o;
    return nullptr;
}

MapPlayerSpawnPoints* MapsManager::GetVisibleMapPlayerSpawnPoints() const {
    engine::GameObject* map = GetVisibleMapInstance();
    return map ? map->GetComponentInChildren<MapPlayerSpawnPoints>(true) : nullptr;
}

// --- Operations for everyone.

void MapsManager::LoadMapForEveryone(int index) {
    if (!IsAttached()) return;
    if (HasStateAuthority()) RPC_LoadMapOnAllPlayers(index, false);
    else RPC_RequestLoadMap(index, false);
}

void MapsManager::ShowMapForEveryone(int index) {
    if (!IsAttached()) return;
    if (HasStateAuthority()) RPC_LoadMapOnAllPlayers(index, true);
    else RPC_RequestLoadMap(index, true);
}

void MapsManager::ConfirmMapForEveryone(int index) {
    if (!IsAttached()) return;
    if (HasStateAuthority()) ConfirmMap(index);
    else RPC_RequestConfirmMap(index);
}

void MapsManager::HideAllMapsForEveryone() {
    if (!IsAttached()) return;
    if (HasStateAuthority()) RPC_HideAllMaps();
    else RPC_RequestHideAllMaps();
}

void MapsManager::ResetForLobby() {
    if (!IsAttached()) {
        ResetLocalMapStateForLobby();
        return;
    }
    if (HasStateAuthority()) ResetMapsForLobby();
    else RPC_RequestResetForLobby();
}

void MapsManager::UnloadMapForEveryone(int index) {
    if (!IsAttached()) return;
    if (HasStateAuthority()) RPC_UnloadMapOnAllPlayers(index);
    else RPC_RequestUnloadMap(index);
}

void MapsManager::ConfirmMap(int index) {
    if (!HasStateAuthority() || !IsValidMapIndex(index)) return;
    // The state is for peers that spawn later, the RPC for those present. A peer may get both; the
    // second pass ends with the same map shown.
    NetWrite().ConfirmedMapIndex = index;
    NetWrite().HasConfirmedMap = true;
    RPC_ApplyConfirmedMapOnAllPlayers(index);
}

void MapsManager::ResetMapsForLobby() {
    if (!HasStateAuthority()) return;
    // The flag is cleared before the reset is sent, so the change callback finds nothing confirmed
    // and does not bring the map back.
    NetWrite().HasConfirmedMap = false;
    NetWrite().ConfirmedMapIndex = -1;
    RPC_ResetMapsForLobby();
}

// --- Applying the confirmation.

void MapsManager::TryApplyConfirmedMapState() {
    if (IsSpawned() && Net().HasConfirmedMap) ApplyConfirmedMapLocal(Net().ConfirmedMapIndex);
}

void MapsManager::ApplyConfirmedMapLocal(int index) {
    // Recorded before the preload check: if map 2 is confirmed while maps are still loading, 2
    // waits here and PreloadAllMapsLocalRoutine applies it at its end.
    pendingConfirmedMapIndex = index;
    if (!localPreloadComplete) return;
    applyConfirmedMapCoroutine = StartCoroutine(ApplyConfirmedMapLocalRoutine(index, mapStateVersion));
}

engine::Coroutine MapsManager::ApplyConfirmedMapLocalRoutine(int index, int version) {
    if (!IsValidMapIndex(index)) co_return;
    co_await LoadMapRoutine(index, false);
    // The wait may have outlasted the confirmation. A routine started at version 3 stops here if a
    // lobby reset has made it 4, or if another index is confirmed by now.
    if (version != mapStateVersion || !HasConfirmedMap() || ConfirmedMapIndex() != index) co_return;
    if (IsMapLoaded(index)) {
        // The confirmed map is shown before the others are released, and only once it is known to
        // be loaded; after a failed load the other maps are kept.
        ShowOnlyMapLocal(index);
        UnloadAllExceptLocal(index);
        pendingConfirmedMapIndex = -1;
    } else {
        Log::Error(Format("[MapsManager] Confirmed map {0} could not be loaded.", index));
    }
}

engine::Coroutine MapsManager::LoadMapRoutine(int index, bool showAfterLoad) {
    EnsureStorage();
    if (!IsValidMapIndex(index)) co_return;
    const auto slot = static_cast<std::size_t>(index);
    if (engine::GameObject* existing = loadedMapInstances[slot].Get()) {
        // A map already loaded is hidden even if it was on show; without showAfterLoad, showing it
        // is left to the caller.
        existing->SetActive(false);
        if (showAfterLoad) ShowOnlyMapLocal(index);
        co_return;
    }
    // A second caller waits for the load in progress, so one slot does not get two instances. The
    // load may have failed or been released at once, hence the check before showing.
    if (isLoadingMap[slot]) {
        co_await engine::WaitUntil([this, slot] { return !isLoadingMap[slot]; });
        if (showAfterLoad && IsMapLoaded(index)) ShowOnlyMapLocal(index);
        co_return;
    }
    isLoadingMap[slot] = true;
    Log::Info(Format("[MapsManager] Loading map {0} locally on player.", index));
    assets::AsyncOperationHandle handle = assets::AssetLoader::Of(world()).InstantiateAsync(mapPrefabs[slot]);
    // Polled a frame at a time: the handle stays in this frame only.
    while (!handle.IsDone()) co_await engine::WaitForNextFrame();
    // Cleared before the result is examined, so callers waiting on this slot go on after a failure
    // too.
    isLoadingMap[slot] = false;
    engine::GameObject* instance = handle.Result();
    if (handle.Status() != assets::AsyncOperationStatus::Succeeded || instance == nullptr) {
        Log::Error(Format("[MapsManager] Failed to load addressable map prefab at index {0}.", index));
        co_return;
    }
    loadedMapInstances[slot] = instance;
    instance->SetActive(false);
    Log::Info(Format("[MapsManager] Map {0} loaded locally.", index));
    // A load can finish after another map was confirmed. If map 2 is confirmed while map 0 is
    // loading, map 0 is released here as soon as it arrives.
    if (HasConfirmedMap() && ConfirmedMapIndex() != index) {
        UnloadMapLocal(index);
        co_return;
    }
    if (showAfterLoad) ShowOnlyMapLocal(index);
}

engine::Coroutine MapsManager::PreloadAllMapsLocalRoutine() {
    EnsureStorage();
    if (!IsInitialized() || mapPrefabs.empty()) co_return;
    // A second preload does not start its own pass; it waits and ends together with the first.
    if (isPreloadingAllMaps) {
        co_await engine::WaitUntil([this] { return !isPreloadingAllMaps; });
        co_return;
    }
    // While this is false, confirmations are only recorded. Maps then load one after another, and
    // a missing prefab or failed load does not stop the rest.
    localPreloadComplete = false;
    isPreloadingAllMaps = true;
    for (int i = 0; i < MapCount(); ++i) {
        if (!mapPrefabs[static_cast<std::size_t>(i)].RuntimeKeyIsValid()) {
            Log::Error(Format("[MapsManager] Map prefab at index {0} is missing.", i));
            continue;
        }
        co_await LoadMapRoutine(i, false);
    }
    localPreloadComplete = true;
    isPreloadingAllMaps = false;
    // A recorded index goes first; otherwise the networked state is read, in case it holds a
    // confirmation.
    if (pendingConfirmedMapIndex >= 0) ApplyConfirmedMapLocal(pendingConfirmedMapIndex);
    else TryApplyConfirmedMapState();
}

// --- Local show, hide and unload.

void MapsManager::ShowOnlyMapLocal(int index) {
    if (!IsValidMapIndex(index)) return;
    for (std::size_t i = 0; i < loadedMapInstances.size(); ++i)
        if (engine::GameObject* o = loadedMapInstances[i].Get()) o->SetActive(static_cast<int>(i) == index);
    currentVisibleMapIndex = index;
    Log::Info(Format("[MapsManager] Showing map {0} locally.", index));
}

void MapsManager::HideAllMapsLocal() {
    for (const auto& ref : loadedMapInstances)
        if (engine::GameObject* o = ref.Get()) o->SetActive(false);
    currentVisibleMapIndex = -1;
}

void MapsManager::UnloadAllExceptLocal(int keep) {
    for (int i = 0; i < static_cast<int>(loadedMapInstances.size()); ++i)
        if (i != keep && loadedMapInstances[static_cast<std::size_t>(i)]) UnloadMapLocal(i);
}

void MapsManager::UnloadMapLocal(int index) {
    if (index < 0 || index >= static_cast<int>(loadedMapInstances.size())) return;
    engine::GameObject* instance = loadedMapInstances[static_cast<std::size_t>(index)].Get();
    if (instance == nullptr) return;
    // The instance goes back through the loader with the reference it was made from, so index must
    // match in both vectors. Emptying the entry makes a repeated unload return early and lets a
    // later load create a new instance.
    assets::AssetLoader::Of(world()).ReleaseInstance(mapPrefabs[static_cast<std::size_t>(index)], instance);
    loadedMapInstances[static_cast<std::size_t>(index)] = nullptr;
    if (currentVisibleMapIndex == index) currentVisibleMapIndex = -1;
    Log::Info(Format("[MapsManager] Unloaded map {0} locally.", index));
}

void MapsManager::ResetLocalMapStateForLobby() {
    // Dropping the pending index keeps the next preload from applying the old match's map, and
    // raising the version ends apply routines still waiting. Instances are hidden, not released.
    pendingConfirmedMapIndex = -1;
    ++mapStateVersion;
    applyConfirmedMapCoroutine = {};
    HideAllMapsLocal();
}

}  // namespace hs
