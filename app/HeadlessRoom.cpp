/*
 * Runs a whole multiplayer session in one process, from app start to the return to the menu, and
 * prints what each player would notice. Run drives the steps in a fixed order, each step polling a
 * condition while the simulation advances. After each World's frame a hook finds the peer that
 * owns it, prints its held lines and lets Observe compare the game with what the peer saw before.
 * The steps then read those Peer records to decide whether they are done. A scenario works on the
 * same peers through the HeadlessRoomStage overrides, by index, with the host at 0.
 */
#include "app/HeadlessRoom.h"

#include "app/HeadlessRoomStage.h"
#include "app/LobbyHearing.h"
#include "match/GameplayManager.h"
#include "app/LobbyPlay.h"
#include "app/ReconnectScenario.h"
#include "app/PaintModePlay.h"
#include "app/PaintedBodies.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "app/HeadlessAttribution.h"
#include "app/MatchRounds.h"
#include "app/MenuJourney.h"
#include "app/HeadlessServices.h"
#include "app/HiderPoses.h"
#include "app/RoundSpectators.h"
#include "foundation/ToastMessage.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkCloud.h"
#include "platform/ui/RichText.h"
#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWorld.h"
#include "app/LobbyGround.h"

namespace hs {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// The default limit for one awaited step, passed to the simulation's RunUntil.
constexpr double kStepTimeoutSeconds = 30;
constexpr double kLobbyPlaySeconds = 15;
// Players take names from the front and spectators carry on after them: with 4 players the first
// spectator is Eli.
const char* const kNames[] = {"Ava", "Ben", "Cai", "Dina", "Eli", "Fay", "Gus", "Hana", "Ivo", "Jun",
                              "Kai", "Lea", "Milo", "Nour", "Omar", "Pia", "Quin", "Rae", "Sami", "Tess"};
constexpr const char* kRoomName = "Hideout";

}  // namespace

// Member order matters here: the cloud is built on sim, so sim is declared before it, and the
// peers are destroyed before both.
struct HeadlessRoom::Impl : HeadlessRoomStage {
    // One phone as the run sees it. The World is replaced when the app restarts, while the name,
    // the identity, the toast history and the collected errors stay with the Peer.
    struct Peer {
        std::string name;
        bool host = false;
        bool spectator = false;
        // Cleared for spectators until they come in and for a peer that has left through the
        // stage; the steps that gather phones or wait for everyone skip such a peer.
        bool inRoom = true;
        // Not owned: the cloud makes it, and Restart puts another in its place.
        engine::World* world = nullptr;
        // Held only to stop the logger's own echo (the sink below prints
        // what matters); emptied each frame.
        std::unique_ptr<LogCapture> capture;
        int sink = 0;
        bool overlayVisible = false;
        bool overlayBound = false;
        // Toasts already reported and still alive, so that one staying up for many frames is
        // printed once.
        std::vector<engine::Ref<ToastMessage>> toasts;
        struct Seen {
            engine::Ref<PlayerSpawner> spawner;
            std::string name;
            bool away = false;
        };
        // The players as of the last frame. The key serves only for lookup; whether the spawner
        // still exists is asked of the Ref in Seen.
        std::map<const PlayerSpawner*, Seen> players;
        std::shared_ptr<mobile::IdentityServiceHeadless> identity;
        // Every toast text this peer has shown, kept across restarts for scenarios to search.
        std::vector<std::string> toastTexts;
        std::vector<std::string> errors;
        // Set by Restart, after which players first seen off the ground no longer count against
        // the run.
        bool reopened = false;
        // What the phone said during an isolated frame, printed at its turn.
        std::vector<std::string> heldLines;
        HeadlessAttribution attribution;
        HeadlessServices services;
        MenuJourney menu;
    };

    HeadlessRoomOptions options;
    std::ostream& out;
    engine::testing::Sim sim;
    net::testing::SimCloud cloud;
    std::vector<std::unique_ptr<Peer>> peers;
    // Counted while observing and judged only after everyone has left, so one bad sighting does
    // not cut the run short.
    int playersOffTheGround = 0;
    std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();

    Impl(HeadlessRoomOptions o, std::ostream& stream) : options(o), out(stream), cloud(sim, CloudSettings(o)) {
        // The options give milliseconds and the cloud takes seconds: 80 becomes 0.08. Loss and
        // duplication are passed on unchanged.
        cloud.cloud().Faults.LatencySeconds = options.latencyMs / 1000.0;
        cloud.cloud().Faults.Loss = options.loss;
        cloud.cloud().Faults.JitterSeconds = options.jitterMs / 1000.0;
        cloud.cloud().Faults.Duplication = options.duplication;
        cloud.cloud().Faults.ReliableDelaySeconds = options.stallMs / 1000.0;
        sim.SetWorkerThreads(options.threads);
    }

    // Static because the constructor calls it while the cloud member is still being built.
    static net::LocalCloudSettings CloudSettings(const HeadlessRoomOptions& o) {
        net::LocalCloudSettings settings;
        settings.Seed = o.seed;
        return settings;
    }

    // Formats one line, such as "[   1.500s] Ava (host): leaves the room". The stamp is taken when
    // the thing is said, so a line that is held back still shows its own time.
    void Say(Peer& peer, const std::string& what) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%8.3fs] ", sim.clock().NowSeconds());
        std::string line = stamp + peer.name + (peer.host ? " (host)" : peer.spectator ? " (spectator)" : "") + ": " + what;
        // Frames side by side say things at once: each phone's lines wait for its turn.
        if (sim.framesIsolated()) {
            peer.heldLines.push_back(std::move(line));
            return;
        }
        out << line << "\n";
        out.flush();
    }

    void SayHeld(Peer& peer) {
        // The exchange empties the list as it is read, so no line is printed twice.
        for (const std::string& line : std::exchange(peer.heldLines, {})) out << line << "\n";
        out.flush();
    }

    Peer& AddPeer(std::string name, bool host, bool spectator) {
        auto peer = std::make_unique<Peer>();
        peer->name = std::move(name);
        peer->host = host;
        peer->spectator = spectator;
        // The Peer lives on the heap, so this pointer and those kept by callbacks stay valid while
        // the vector grows.
        Peer* raw = peer.get();
        peers.push_back(std::move(peer));
        // Comes after the push because OpenApp compares the peer with peers.front() to find the
        // first one.
        OpenApp(*raw);
        return *raw;
    }

    // A World for the peer (again, after a restart: the same data directory
    // and signed-in account), loading nothing yet.
    void OpenApp(Peer& peer) {
        peer.world = &cloud.AddWorld(peer.name);
        engine::World& world = *peer.world;
        engine::WorldScope scope(world);
        // The player's view goes to stdout; of the log only what went wrong.
        peer.capture = std::make_unique<LogCapture>(world.logger());
        // Info entries are dropped and the other levels go to stderr. Error and Exception entries
        // are also remembered, and a single one makes Run return 1 at the end.
        peer.sink = world.logger().AddSink([raw = &peer](const LogEntry& entry) {
            if (entry.level == LogLevel::Info) return;
            std::fprintf(stderr, "[%s] %s: %s\n", raw->name.c_str(), LogLevelName(entry.level), entry.message.c_str());
            if (entry.level == LogLevel::Error || entry.level == LogLevel::Exception)
                raw->errors.push_back(entry.message);
        });
        // Skipped on a restart, which keeps the account. Every identity signs with the same key,
        // made from the seed, so the first peer's signer can serve as verifier for them all.
        if (!peer.identity) {
            mobile::IdentitySettings identity;
            identity.SigningKey = "headless-room-" + std::to_string(options.seed);
            peer.identity = std::make_shared<mobile::IdentityServiceHeadless>(sim.clock(), identity);
            if (&peer == peers.front().get()) cloud.cloud().SetIdentityVerifier(peer.identity->Signer());
        }
        GameWorld::Prepare(world, peer.identity, GameWorld::DefaultAssetsDirectory(), options.locale);
        peer.attribution.Install(world);
        peer.services.Install(world, options.remoteConfig);
        world.playerPrefs().SetString("UserName", peer.name);
        // The callbacks below outlive this call, so they hold a pointer to the Peer.
        Peer* raw = &peer;
        peer.menu = MenuJourney(world, [this, raw](const std::string& what) { Say(*raw, what); });
        world.AddSceneLoadedListener([this, raw](engine::Scene& scene, engine::LoadSceneMode) {
            Say(*raw, "scene " + scene.name());
        });
        // What was seen belongs to the previous World. Without this reset the listener would not
        // be attached to the new overlay, and the other players would be reported as leaving.
        peer.overlayBound = false;
        peer.overlayVisible = false;
        peer.toasts.clear();
        peer.players.clear();
    }

    // What the player would see change since the last frame.
    void Observe(Peer& peer) {
        engine::World& world = *peer.world;
        peer.capture->Clear();
        FusionRoomFlow* flow = FusionRoomFlow::Instance();
        LoadingCanvasHandler* overlay = flow ? flow->loadingCanvasHandler.Get() : nullptr;
        // Attached once per World, as soon as the overlay has a message; a second listener would
        // print every text twice.
        if (overlay && !peer.overlayBound && overlay->LoadingMessage()) {
            peer.overlayBound = true;
            Peer* raw = &peer;
            overlay->LoadingMessage()->onTextChanged.AddListener(
                [this, raw](std::string text) { Say(*raw, "loading overlay: " + text); });
        }
        bool visible = overlay && overlay->gameObject()->activeInHierarchy();
        // Only the hiding is said here. The showing is known from the overlay's texts, which the
        // listener prints.
        if (visible != peer.overlayVisible) {
            peer.overlayVisible = visible;
            if (!visible) Say(peer, "loading overlay hidden");
        }

        for (const std::string& event : peer.attribution.TakeNewEvents()) Say(peer, "attribution event: " + event);
        for (const std::string& line : peer.services.TakeNewLines()) Say(peer, line);
        peer.menu.Observe();

        // Toasts that are gone are dropped first, so the comparison below runs only over those
        // still alive.
        std::erase_if(peer.toasts, [](const engine::Ref<ToastMessage>& t) { return !t; });
        for (ToastMessage* toast : world.FindObjectsOfType<ToastMessage>()) {
            bool known = false;
            for (const auto& seen : peer.toasts) known = known || seen.Get() == toast;
            if (known) continue;
            peer.toasts.emplace_back(toast);
            peer.toastTexts.push_back(toast->_messageText ? ui::RichText::Visible(toast->_messageText->text()) : std::string());
            Say(peer, "toast: " + peer.toastTexts.back());
        }

        // A peer that left its room sees nobody leave: it is the one gone.
        net::NetworkRunner* runner = flow ? flow->Runner() : nullptr;
        // Forgetting the players also means that they are reported as newly seen if this peer
        // joins again.
        if (!runner || !runner->IsRunning()) {
            peer.players.clear();
            return;
        }
        // Built afresh each frame: whoever is in the stored map but not in this one has left, and
        // this one then replaces it.
        std::map<const PlayerSpawner*, Peer::Seen> now;
        for (const engine::Ref<PlayerSpawner>& ref : PlayerSpawner::ActiveSpawners()) {
            PlayerSpawner* spawner = ref.Get();
            if (!spawner || !spawner->IsNetworkObjectValid()) continue;
            // Until the owner's name request has reached the host the
            // object carries a placeholder name, renumbered as the others
            // arrive: a player is first seen under the name they chose.
            if (spawner->RequestedPlayerName().empty()) continue;
            std::string name = spawner->PlayerName();
            auto before = peer.players.find(spawner);
            if (before == peer.players.end()) {
                // The host looking at its own player gets both tags: "Ava (the host, you)".
                std::string tags;
                if (spawner->IsHostPlayer()) tags = "the host";
                if (spawner->HasInputAuthority()) tags += tags.empty() ? "you" : ", you";
                std::optional<std::string> ground = LobbyGround::Under(spawner->transform()->position());
                // A late joiner first sees the players on the round's map; a
                // reopened app sees the others mid-play, a hider perhaps on the wall.
                if (!ground && !peer.spectator && !peer.reopened) ++playersOffTheGround;
                Say(peer, "sees " + name + (tags.empty() ? "" : " (" + tags + ")") + " in the room, " +
                              (ground ? "on the " + *ground : peer.spectator ? "on the map" : "standing on nothing"));
            } else if (before->second.name != name) {
                Say(peer, "sees " + before->second.name + " now named " + name);
            }
            bool away = spawner->IsDisconnectedForReconnect();
            // Only a change is said. A player who is already away when first seen is stored that
            // way without a line.
            if (before != peer.players.end() && away != before->second.away)
                Say(peer, away ? "sees " + name + " disconnect; the place is kept for a reconnect"
                               : "sees " + name + " reconnect");
            now[spawner] = Peer::Seen{ref, name, away};
        }
        for (const auto& [spawner, seen] : peer.players)
            if (!now.count(spawner)) Say(peer, "sees " + seen.name + " leave");
        peer.players = std::move(now);
    }

    // Holds the simulation back to real time. The due time is counted from the start and not from
    // the last step, so delays do not add up: at 2.0 simulated seconds it sleeps until 2 s after
    // the start, and returns at once if that moment has passed.
    void Pace() {
        if (!options.realtime) return;
        auto due = wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(sim.clock().NowSeconds()));
        std::this_thread::sleep_until(due);
    }

    // Steps the simulation until the condition holds. On a timeout it prints which step was
    // awaited, so callers only have to pass the false on.
    bool RunUntil(const std::function<bool()>& done, const std::string& what,
                  double timeout = kStepTimeoutSeconds) override {
        if (sim.RunUntil(done, timeout, kFrameSeconds)) return true;
        out << "hideseek: " << what << " did not happen within " << timeout << " s.\n";
        return false;
    }

    void Settle(double seconds) override {
        double until = sim.clock().NowSeconds() + seconds;
        // The limit is one second longer than the wait, so the clock condition ends it and not the
        // timeout.
        sim.RunUntil([&] { return sim.clock().NowSeconds() >= until; }, seconds + 1, kFrameSeconds);
    }

    template <class F>
    auto In(Peer& peer, F&& f) {
        // Makes the peer's World current for the length of the call, which the static Instance()
        // lookups in f depend on.
        engine::WorldScope scope(*peer.world);
        return f();
    }

    static FusionRoomFlow& Flow(Peer& peer) {
        engine::WorldScope scope(*peer.world);
        // Dereferenced without a test: the peer's World must already have its room flow. The
        // reference stays usable after the scope has ended.
        return *FusionRoomFlow::Instance();
    }

    // Relies on what Observe stored in each peer's last frame. Each peer counts itself too, so
    // with 4 players each must hold exactly 4 living spawners, with its loading overlay hidden.
    bool AllSeePlayers() {
        for (auto& peer : peers) {
            if (!peer->inRoom) continue;
            if (peer->overlayVisible) return false;
            int named = 0;
            for (const auto& [spawner, seen] : peer->players) named += seen.spawner ? 1 : 0;
            if (named != options.players) return false;
        }
        return true;
    }

    bool BackInMainMenu(Peer& peer) {
        engine::WorldScope scope(*peer.world);
        FusionRoomFlow* flow = FusionRoomFlow::Instance();
        // The menu's splash builds a fresh lobby runner: in the menu no
        // runner is in a room any more.
        net::NetworkRunner* runner = flow ? flow->Runner() : nullptr;
        // The scene name alone is not enough: the overlay must be gone and the return finished as
        // well, or the next step would start in the middle of the transition.
        return flow && !peer.overlayVisible && peer.world->GetActiveScene().name() == GameScenes::MainMenu &&
               !flow->Presentation()->IsReturningToMainMenu() && (runner == nullptr || !runner->IsInSession());
    }

    // Steps joined by || stop at the first failure, which has already printed its reason. The
    // errors logged by the game are checked last, so those raised while leaving count too.
    int Run() {
        for (int i = 0; i < options.players; ++i) AddPeer(kNames[i], i == 0, false);
        for (int i = 0; i < options.spectators; ++i) AddPeer(kNames[options.players + i], false, true);
        sim.AddAfterWorldFrameHook([this](engine::World& world) {
            // The peer is looked up by its current World every time, so a restarted app is
            // observed without registering another hook.
            for (auto& peer : peers)
                if (peer->world == &world) {
                    // What was said during the frame is printed before what is observed after it.
                    SayHeld(*peer);
                    Observe(*peer);
                }
        });
        sim.AddAfterStepHook([this] { Pace(); });

        std::vector<HeadlessServices*> services;
        for (auto& peer : peers) services.push_back(&peer->services);
        // A failed start is printed but does not end the run.
        if (!HeadlessServices::AwaitStartup(sim, services)) out << "hideseek: the app services did not start.\n";
        std::optional<std::string> session;
        // The session name is assigned inside the condition because JoinRoom needs it, and only a
        // room that was created gives one.
        if (!SignIn() || !(session = CreateRoom()) || !JoinRoom(*session) || !PlayInLobby() || !PaintInLobby() ||
            !PaintModeInLobby())
            return 1;
        Settle(1.0);
        if (!PlayRounds()) return 1;
        // Without a scenario this step is skipped. Otherwise the scenario acts on the room through
        // this object as its stage.
        if (!options.scenario.empty() && !RunReconnectScenario(options.scenario, options.seed, *this)) return 1;
        if (!LeaveRoom()) return 1;
        return UnexpectedErrors() ? 1 : 0;
    }

    // The leave button: the match state tells the host (a client's place is
    // freed, a host's clients come back to the menu), then the menu loads.
    int LeaveByChoice(Peer& peer) {
        // Uses the first match state that is spawned and returns at once, so the leave is started
        // only once. The caller must have the peer's World current.
        for (GameplayManager* gameplay : peer.world->FindObjectsOfType<GameplayManager>())
            if (gameplay->IsSpawned()) {
                gameplay->LeaveRoomAndLoadMainMenu();
                return 0;
            }
        // Without a spawned match state there is nobody to tell, so the flow goes straight to the
        // menu.
        Flow(peer).ReturnToMainMenuWithLoading(0.25f);
        return 0;
    }

    // Errors the game logged that no step of the run explains.
    bool UnexpectedErrors() {
        bool any = false;
        for (auto& peer : peers)
            for (const std::string& error : peer->errors) {
                out << "hideseek: " << peer->name << " logged an unexpected error: " << error << "\n";
                any = true;
            }
        return any;
    }

    // --- The stage a scenario acts on.
    int PeerCount() const override { return static_cast<int>(peers.size()); }
    const std::string& Name(int peer) const override { return peers[peer]->name; }
    engine::World& World(int peer) override { return *peers[peer]->world; }
    void In(int peer, const std::function<void(FusionRoomFlow&)>& f) override {
        engine::WorldScope scope(*peers[peer]->world);
        f(*FusionRoomFlow::Instance());
    }
    bool InRoom(int peer) const override { return peers[peer]->inRoom; }
    void SetInRoom(int peer, bool inRoom) override { peers[peer]->inRoom = inRoom; }
    net::LocalCloud& Cloud() override { return cloud.cloud(); }
    double Now() override { return sim.clock().NowSeconds(); }
    void Report(const std::string& why) override { out << "hideseek: " << why << ".\n"; }
    void Say(int peer, const std::string& what) override { Say(*peers[peer], what); }
    bool BackInMainMenu(int peer) override { return BackInMainMenu(*peers[peer]); }
    const std::vector<std::string>& Toasts(int peer) const override { return peers[peer]->toastTexts; }
    bool Leave(int peer) override {
        Peer& p = *peers[peer];
        Say(p, "leaves the room");
        In(p, [&] { return LeaveByChoice(p); });
        if (!RunUntil([&] { return BackInMainMenu(p); }, p.name + " returning to the main menu")) return false;
        Say(p, "back in the main menu");
        // From here on LeaveRoom passes this peer over, and AllSeePlayers no longer waits for it.
        p.inRoom = false;
        return true;
    }
    // Ends the peer's World as if the app had been killed and opens a new one for the same Peer. A
    // reference taken earlier from World(index) is dead afterwards and has to be fetched again.
    void Restart(int index) override {
        Peer& peer = *peers[index];
        {
            engine::WorldScope scope(*peer.world);
            peer.world->SetApplicationPaused(true);
        }
        Say(peer, "app killed in the background");
        // The sink and the capture both hang on the old World's logger, so they are removed while
        // that World still exists.
        peer.world->logger().RemoveSink(peer.sink);
        peer.capture.reset();
        sim.RemoveWorld(*peer.world);
        OpenApp(peer);
        peer.reopened = true;
        Say(peer, "app opened again");
        // OpenApp loads no scene, so the start of the app is completed here, as SignIn does for a
        // first launch.
        In(peer, [&] { return peer.world->LoadScene(GameScenes::MainMenu); });
    }

    // Each phone opens the app: the splash screen while it signs in, then
    // the terms and the welcome panel of a first launch, up to the main panel.
    bool SignIn() {
        for (auto& peer : peers) In(*peer, [&] { return peer->world->LoadScene(GameScenes::MainMenu); });
        // Once a phone is ready it stays so: ToMainPanel is not called for it again and its line
        // is said once.
        std::vector<bool> ready(peers.size(), false);
        auto allReady = [&] {
            bool all = true;
            // The loop does not stop at a phone that is not ready, because the call itself moves
            // each menu on; all phones sign in side by side.
            for (std::size_t i = 0; i < peers.size(); ++i) {
                if (!ready[i] && peers[i]->menu.ToMainPanel(peers[i]->name)) {
                    ready[i] = true;
                    Say(*peers[i], "signed in, main menu ready");
                }
                all = all && ready[i];
            }
            return all;
        };
        return RunUntil(allReady, "signing in");
    }

    // The host's room, made on its create panel; gives the session name the
    // others join by.
    std::optional<std::string> CreateRoom() {
        Peer& host = *peers.front();
        In(host, [&] { host.menu.OpenCreatePanel(); });
        if (!RunUntil([&] { return host.menu.ReadyToCreate(); }, "the create panel getting ready")) return std::nullopt;
        host.menu.CreateRoom(kRoomName, options.players, options.publicRoom);
        if (!RunUntil([&] { return host.menu.Result() != MenuJourney::Outcome::Pending; }, "creating the room"))
            return std::nullopt;
        // Asked for in a public room as well: a room without a code counts as failed even when the
        // menu reports that it is in.
        std::optional<std::string> code = In(host, [&] { return Flow(host).CurrentRoomCode(); });
        if (host.menu.Result() != MenuJourney::Outcome::InRoom || !code) {
            out << "hideseek: the room could not be created: "
                << In(host, [&] { return Flow(host).GetLastRoomStartFailureMessage(RoomJoinMode::Player); }) << "\n";
            return std::nullopt;
        }
        // A public room is found in the list by its name, "Hideout"; a private one is joined by
        // typing its code.
        std::string session = options.publicRoom ? kRoomName : *code;
        Say(host, options.publicRoom ? "created the public room " + session : "created a private room, code " + session);
        return session;
    }

    // The others join, from the room list or by typing the code, until
    // every player in the room sees every player.
    bool JoinRoom(const std::string& session) {
        // Joins are started one after another without waiting for their results, so several
        // clients may be entering the room at the same time.
        std::vector<Peer*> joining;
        for (std::size_t i = 1; i < peers.size(); ++i) {
            Peer& peer = *peers[i];
            // Spectators come in once a round runs (app/RoundSpectators).
            if (peer.spectator) {
                peer.inRoom = false;
                continue;
            }
            if (options.publicRoom) {
                peer.menu.OpenRoomList();
                // Tapping needs an entry to tap, so the room must have appeared in this peer's
                // list first.
                if (!RunUntil([&] { return peer.menu.ListShows(session); }, peer.name + " seeing the room in the list"))
                    return false;
                Say(peer, "sees " + session + " in the room list");
                peer.menu.TapRoom(session);
            } else {
                In(peer, [&] { peer.menu.OpenCreatePanel(); });
                Settle(0.1);
                peer.menu.JoinByCode(session);
            }
            joining.push_back(&peer);
        }
        // Results are judged only when no join is pending any more; otherwise one still under way
        // would be taken for a failure below.
        auto settled = [&] {
            for (Peer* peer : joining)
                if (peer->menu.Result() == MenuJourney::Outcome::Pending) return false;
            return true;
        };
        if (!RunUntil(settled, "joining the room")) return false;
        for (Peer* peer : joining) {
            if (peer->menu.Result() == MenuJourney::Outcome::InRoom) continue;
            out << "hideseek: " << peer->name << " could not join: "
                << In(*peer, [&] { return Flow(*peer).GetLastRoomStartFailureMessage(RoomJoinMode::Player); }) << "\n";
            return false;
        }
        // Being in the room is not enough: the lobby steps need every player to be visible, under
        // a chosen name, on every phone.
        return RunUntil([&] { return AllSeePlayers(); }, "every peer seeing every player");
    }

    // Everyone in the room plays in the lobby for a while (app/LobbyPlay).
    bool PlayInLobby() {
        std::vector<LobbyPlay::Peer> playing;
        // Runs parallel to the list above, so index i in the callback names the same peer in both,
        // even where peers were left out.
        std::vector<Peer*> who;
        for (auto& peer : peers)
            if (peer->inRoom && !peer->spectator) {
                playing.push_back({peer->name, peer->world});
                who.push_back(peer.get());
            }
        LobbyPlay::Say say = [this, who](std::size_t i, const std::string& what) { Say(*who[i], what); };
        LobbyPlay play(sim, playing, options.seed, say, out);
        const bool played = play.Run(kLobbyPlaySeconds);
        // The hearing check stands on the left so that it runs even when the play has failed; both
        // must succeed.
        return LobbyHearing(sim, playing, say, out).WhistleAndCheck() && played;
    }

    // Everyone paints its body; every phone must show the same paint (app/PaintedBodies).
    bool PaintInLobby() {
        std::vector<PaintedBodies::Phone> phones;
        // The callback takes its own pointer to the Peer, as the loop variable is gone by the time
        // it is called.
        for (auto& peer : peers)
            if (peer->inRoom && !peer->spectator)
                phones.push_back({peer->name, peer->world, [this, p = peer.get()](const std::string& s) { Say(*p, s); }});
        return PaintedBodies::Run(sim, phones, kFrameSeconds, out);
    }

    // A client's hider picks a colour with the eyedropper and paints itself (app/PaintModePlay).
    bool PaintModeInLobby() {
        std::vector<PaintModePlay::Phone> phones;
        for (auto& peer : peers)
            if (peer->inRoom && !peer->spectator)
                phones.push_back({peer->name, peer->world, [this, p = peer.get()](const std::string& s) { Say(*p, s); }});
        // The phone at index 1 is the first client, as the host is at the front of the list. In a
        // room with one player, index 0 has to do.
        return PaintModePlay::Run(sim, phones, phones.size() > 1 ? 1 : 0, kFrameSeconds, out);
    }

    bool PlayRounds() {
        std::vector<MatchRounds::Phone> phones;
        for (auto& peer : peers)
            if (peer->inRoom && !peer->spectator)
                phones.push_back({peer->name, peer->host, peer->world, [this, p = peer.get()](const std::string& s) { Say(*p, s); }});
        MatchRounds::Settings settings;
        settings.rounds = options.rounds;
        settings.seed = options.seed;
        settings.frameSeconds = kFrameSeconds;
        std::vector<RoundSpectators::Phone> watchers;
        // Spectators are taken although they are not in the room yet, since they join while a
        // round is running.
        for (auto& peer : peers)
            if (peer->inRoom || peer->spectator)
                watchers.push_back({peer->name, peer->world, peer->spectator, [this, p = peer.get()](const std::string& s) { Say(*p, s); }});
        RoundSpectators spectating(sim, std::move(watchers), *peers.front()->world);
        // The watchers and the poses are built before Play so that they exist while the rounds
        // run. The phones are handed to the poses first, because the next line moves the list
        // away.
        HiderPoses poses(sim, phones, options.seed);  // app/HiderPoses
        MatchRounds rounds(sim, std::move(phones), settings);
        std::string failure;
        // The checks stop at the first failure, so the text printed below is the reason given by
        // that one.
        if (rounds.Play(failure) && spectating.Finish(kFrameSeconds, failure) && poses.Check(failure)) return true;
        out << "hideseek: " << failure << ".\n";
        return false;
    }

    // The clients leave one after another, then the host.
    bool LeaveRoom() {
        // The remainder puts the host last: three peers leave as 1, 2, 0. A host alone gives 1 %
        // 1, which is 0.
        for (std::size_t i = 1; i <= peers.size(); ++i) {
            Peer& peer = *peers[i % peers.size()];
            if (!peer.inRoom) continue;
            Say(peer, "leaves the room");
            In(peer, [&] { return LeaveByChoice(peer); });
            if (!RunUntil([&] { return BackInMainMenu(peer); }, peer.name + " returning to the main menu")) return false;
            Say(peer, "back in the main menu");
            // Gives those who remain time to see this peer leave before the next one goes.
            Settle(0.5);
        }
        return EveryoneStoodOnTheGround();
    }

    // Every player was first seen standing on scenery (Observe looks).
    bool EveryoneStoodOnTheGround() {
        if (playersOffTheGround == 0) return true;
        out << "hideseek: a player was seen standing on nothing.\n";
        return false;
    }

    bool AllCompleted(const std::vector<tasks::Task<bool>>& tasks) const {
        for (const auto& t : tasks)
            if (!t.IsCompleted()) return false;
        return true;
    }

    // The sinks hold pointers to the peers, and the peers are destroyed before the cloud and the
    // simulation. Without this, an entry logged while a World is torn down would reach a Peer that
    // no longer exists.
    ~Impl() {
        for (auto& peer : peers) peer->world->logger().RemoveSink(peer->sink);
    }
};

HeadlessRoom::HeadlessRoom(HeadlessRoomOptions options, std::ostream& out)
    : impl_(std::make_unique<Impl>(options, out)) {}

// Defined here, where Impl is a complete type, because unique_ptr must be able to delete it.
HeadlessRoom::~HeadlessRoom() = default;

int HeadlessRoom::Run() { return impl_->Run(); }

}  // namespace hs
