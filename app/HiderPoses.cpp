/*
 * Makes scripted hiders strike a pose in the hide phase and checks that the phones agree on what
 * they show. Timer listeners set by Attach note when the hide and search phases begin. Frame, run
 * by the Sim hook after a frame of the phone's World, acts on those notes: it picks a moment and a
 * pose, strikes it through the pose panel, records the poses the phone shows and, a second into
 * the search, compares them with the host's. Check gives the verdict from the mismatches and the
 * poses struck. The first phone passed in must be the host's.
 */
#include "app/HiderPoses.h"

#include <algorithm>

#include "foundation/GameText.h"
#include "foundation/ToastMessage.h"
#include "match/MatchPhaseChain.h"
#include "match/TimerManager.h"
#include "platform/core/Format.h"
#include "platform/core/Random.h"
#include "platform/engine/Transform.h"
#include "platform/ui/FindChild.h"
#include "platform/ui/PointerEvents.h"
#include "player/GameplayButtonsUI.h"
#include "player/PlayerSpawner.h"
#include "player/PosesHandler.h"
#include "scenes/PlayerTemplatePoses.h"
#include "scenes/PosePanelScene.h"

namespace hs {

namespace {

constexpr int kStanding = -1;
// After the search begins, long enough for the last pose to reach everyone.
constexpr double kCompareAfterSeconds = 1.0;

template <class F>
auto In(engine::World& world, F&& f) {
    engine::WorldScope scope(world);
    return f();
}

bool ToastShown(const std::string& text) {
    for (ToastMessage* toast : engine::World::Current().FindObjectsOfType<ToastMessage>())
        if (toast->_messageText && toast->_messageText->text() == text) return true;
    return false;
}

std::string Describe(int pose) { return pose == kStanding ? std::string("standing") : Format("in pose {0}", pose); }

}  // namespace

// What one phone does and has seen.
struct HiderPoses::Watch {
    Phone phone;
    Random random{1};
    bool attached = false;
    bool awaitingHideToast = false;
    double hideUntil = 0;
    double poseAt = -1;  // game time of this phone's pose in the hide phase, or -1
    int pose = 0;
    double compareAt = -1;
    std::map<std::string, int> seen;  // alive hider's name -> pose shown
    // Counted by the phone's own timer listener, which runs in its frame:
    // frames side by side must not share a counter.
    int hidePhases = 0;
};

HiderPoses::HiderPoses(engine::testing::Sim& s, std::vector<Phone> phones, std::uint64_t seed) : sim(s) {
    std::uint64_t index = 0;
    for (Phone& phone : phones) {
        auto watch = std::make_unique<Watch>();
        watch->phone = std::move(phone);
        // Seeds far apart: nearby seeds start with nearby draws.
        const std::uint64_t mixed = (seed + (++index)) * 0x9E3779B97F4A7C15ull;
        // The product wraps at 64 bits; shifting by 33 keeps its top 31 bits, so the cast to a
        // 32-bit integer cannot turn negative.
        watch->random.InitState(static_cast<std::int32_t>(mixed >> 33));
        watches.push_back(std::move(watch));
    }
    hook = sim.AddAfterWorldFrameHook([this](engine::World& world) {
        for (auto& watch : watches)
            if (watch->phone.world == &world) In(world, [&] { Frame(*watch); });
    });
}

// The hook holds this, so it must not outlive the object.
HiderPoses::~HiderPoses() { sim.RemoveHook(hook); }

void HiderPoses::Attach(Watch& watch) {
    auto* timers = watch.phone.world->FindObjectOfType<TimerManager>(true);
    // No TimerManager yet: attached stays false and Frame tries again after the next frame.
    if (!timers) return;
    watch.attached = true;
    // The listeners keep this raw pointer; it stays valid as watches grows because the vector
    // holds unique_ptrs and not the Watch objects themselves.
    Watch* w = &watch;
    engine::World* world = watch.phone.world;
    for (std::size_t i = 0; i < timers->timers.size(); ++i) {
        const std::string id = timers->timers[i].timerId;
        const int index = static_cast<int>(i);
        engine::Ref<TimerManager> t(timers);
        timers->timers[i].onTimerStart.AddListener([w, world, id, index, t] {
            const double now = world->time().time;
            const float seconds = t ? t->GetTimerDuration(index) : 0.0f;
            if (id == MatchPhaseChain::HuntersAreComming) {
                ++w->hidePhases;
                w->hideUntil = now + seconds;
                w->awaitingHideToast = true;
            } else if (id == MatchPhaseChain::GameplaySearch) {
                // A hider not yet told to hide, or not yet posed, when the search starts drops its
                // pose for this round.
                w->awaitingHideToast = false;
                w->poseAt = -1;
                w->compareAt = now + kCompareAfterSeconds;
            }
        });
    }
}

void HiderPoses::Frame(Watch& watch) {
    if (!watch.attached) Attach(watch);
    const double now = watch.phone.world->time().time;
    // Told to hide (the hunters-to-be are not): a pose somewhere in the
    // first half of what is left of the hide phase.
    if (watch.awaitingHideToast && ToastShown(GameText::Get("Gameplay_HideTime"))) {
        watch.awaitingHideToast = false;
        // With 20 s left the pose comes 0.5 to 10 s from now; with 1.5 s left half would be 0.75,
        // and the floor of 1 makes it 0.5 to 1 s.
        watch.poseAt = now + watch.random.Range(0.5f, std::max(1.0f, static_cast<float>(watch.hideUntil - now) / 2));
        watch.pose = watch.random.Range(0, PlayerTemplatePoses::PoseCount);
    }
    if (watch.poseAt >= 0 && now >= watch.poseAt) {
        watch.poseAt = -1;
        StrikePose(watch);
    }
    // Taken after the pose is struck and before Compare, so the comparison uses what this phone
    // shows in this very frame.
    const std::map<std::string, int> shown = Seen(watch);
    // Forgets names no longer shown as alive hiders, so one that comes back is treated as newly
    // seen.
    std::erase_if(watch.seen, [&](const auto& entry) { return !shown.contains(entry.first); });
    for (const auto& [name, pose] : shown) {
        auto it = watch.seen.find(name);
        if (it != watch.seen.end() && it->second == pose) continue;
        // A hider first seen standing is noted without a word; first seen in a pose, or changing
        // later, it is spoken of.
        if (it != watch.seen.end() || pose != kStanding) watch.phone.say("sees " + name + " " + Describe(pose));
        watch.seen[name] = pose;
    }
    if (watch.compareAt >= 0 && now >= watch.compareAt) {
        watch.compareAt = -1;
        Compare(watch);
    }
}

// As a finger would: open the pose panel, tap the pose, close the panel.
void HiderPoses::StrikePose(Watch& watch) {
    // Frame has cleared poseAt already, so a return here gives the pose up for this phase instead
    // of trying again.
    PlayerSpawner* me = PlayerSpawner::GetLocalPlayerSpawner();
    if (!me || !me->IsNetworkObjectValid() || me->NetworkedLifeState() != PlayerLifeState::Alive ||
        me->NetworkedPlayerState() != PlayerEnsemble::Hider)
        return;
    auto* panel = watch.phone.world->FindObjectOfType<GameplayButtonsUI>(true);
    if (!panel || !panel->poseUI) return;
    panel->TE_PoseButtonClicked();
    engine::Transform* button =
        ui::FindChildByName(*panel->poseUI->transform(), PosePanelScene::ButtonPrefix + std::to_string(watch.pose));
    if (button) {
        watch.phone.say(Format("strikes pose {0}", watch.pose));
        ui::VirtualPointer().Tap(*button->gameObject());
        ++posesStruck;
    }
    panel->TE_HidePoseButtonClicked();
}

// The pose this phone shows each alive hider in: its static pose mesh, or
// its animated body (standing).
std::map<std::string, int> HiderPoses::Seen(Watch&) const {
    std::map<std::string, int> out;
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        PlayerSpawner* p = ref.Get();
        if (!p || !p->IsNetworkObjectValid() || p->NetworkedLifeState() != PlayerLifeState::Alive ||
            p->NetworkedPlayerState() != PlayerEnsemble::Hider || !p->hiderEnsemble)
            continue;
        const PosesHandler* poses = p->hiderEnsemble->GetComponent<PosesHandler>();
        out[p->PlayerName()] = poses && poses->IsStaticMeshShown() ? poses->CurrentPoseIndex() : kStanding;
    }
    return out;
}

void HiderPoses::Compare(Watch& watch) {
    const Watch& host = *watches.front();
    for (const auto& [name, pose] : watch.seen) {
        auto it = host.seen.find(name);
        // A name the host does not have counts as standing there: a phone showing pose 3 for it is
        // a mismatch, one showing it standing is not. The host's own comparison is with itself and
        // finds nothing.
        const int hostPose = it == host.seen.end() ? kStanding : it->second;
        if (pose != hostPose)
            mismatches.push_back(Format("{0}'s phone shows {1} {2}, the host {3}", watch.phone.name, name,
                                        Describe(pose), Describe(hostPose)));
    }
}

bool HiderPoses::Check(std::string& failure) const {
    if (!mismatches.empty()) {
        failure = mismatches.front();
        return false;
    }
    // A pose is demanded only if some phone saw a hide phase begin, so a run without rounds
    // passes. posesStruck counts for the phones together, so one pose struck is enough.
    const bool hidePhases = std::any_of(watches.begin(), watches.end(), [](const auto& w) { return w->hidePhases > 0; });
    if (hidePhases && posesStruck == 0) {
        failure = "no hider struck a pose";
        return false;
    }
    return true;
}

}  // namespace hs
