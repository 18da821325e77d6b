/*
 * Carries the strokes an owner paints on the pose mesh to the other peers, and mirrors the result
 * onto the animated body. New commands are queued and flushed in LateUpdate; the state authority
 * checks, numbers, keeps and sends them, and receivers hold them in received_ until the pose
 * texture can be painted. Every stroke belongs to a paint generation, and a lobby clear starts the
 * next one, so strokes still in flight from the old one are dropped. A copy that spawns without
 * state authority asks for the kept strokes.
 */
#include "camouflage/NetworkPosePaintSync.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkRunner.h"
#include "platform/paint/CommandPool.h"
#include "platform/paint/PaintManager.h"
#include "platform/paint/Painter.h"
#include "platform/render/Graphics.h"
#include "player/PlayerSpawner.h"

namespace hs {

namespace {

// Sets a flag for a scope, cleared also when what runs inside throws.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Writes false rather than the earlier value, so two scopes on the same flag must not nest:
    // the inner one would clear it too soon.
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// Searches depth first and does not test the root itself. A match deep under the first child wins
// over a direct second child of the same name.
engine::Transform* FindDescendant(engine::Transform& root, const std::string& name) {
    for (int i = 0; i < root.childCount(); ++i) {
        engine::Transform* child = root.GetChild(i);
        if (child->gameObject()->name() == name) return child;
        if (engine::Transform* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

void ActivateTarget(paint::PaintableMesh& mesh, paint::PaintableTexture& texture) {
    mesh.SetEnabled(true);
    texture.SetEnabled(true);
    // This runs again for later strokes, so the activated checks keep a target already in use from
    // being activated twice.
    if (!mesh.activated()) mesh.Activate();
    if (!texture.activated()) texture.Activate();
    paint::PaintManager::GetOrCreateInstance();
}

void DropHistory(paint::PaintableTexture& texture) {
    texture.ClearCommands();
    texture.ClearStates();
    texture.NotifyOnModified(false);
    texture.HidePreview();
}

}  // namespace

// The search is repeated on each call until the texture is found, then the cached reference is
// used. Texture and mesh are filled together, which is why PoseMesh calls this first.
paint::PaintableTexture* NetworkPosePaintSync::PoseTexture() {
    if (!poseTexture_) {
        if (engine::Transform* pose = FindDescendant(*transform(), PoseObjectName)) {
            poseTexture_ = pose->gameObject()->GetComponent<paint::PaintableTexture>();
            poseMesh_ = pose->gameObject()->GetComponent<paint::PaintableMesh>();
        }
    }
    return poseTexture_.Get();
}

paint::PaintableMesh* NetworkPosePaintSync::PoseMesh() {
    PoseTexture();
    return poseMesh_.Get();
}

paint::PaintableTexture* NetworkPosePaintSync::AnimatedTexture() {
    if (!animatedTexture_) {
        // The parent is found first, so an object with the body's name elsewhere under the player
        // is not picked by mistake.
        engine::Transform* parent = FindDescendant(*transform(), AnimatedParentName);
        engine::Transform* body = parent ? FindDescendant(*parent, AnimatedObjectName) : nullptr;
        if (body) {
            animatedTexture_ = body->gameObject()->GetComponent<paint::PaintableTexture>();
            animatedMesh_ = body->gameObject()->GetComponent<paint::PaintableMesh>();
        }
    }
    return animatedTexture_.Get();
}

void NetworkPosePaintSync::Spawned() {
    PoseTexture();
    AnimatedTexture();
    // The flag keeps a second Spawned from adding the listeners twice. The command event is global
    // and reports other textures too, so the handler has to filter. Both listeners capture this
    // object and must be removed before it goes away.
    if (!subscribed_) {
        paintCommandListener_ = paint::PaintableTexture::OnAddCommandGlobal().AddListener(
            [this](paint::PaintableTexture* texture, const paint::CommandDecal* command) {
                HandlePaintCommandAdded(texture, command);
            });
        subscribed_ = true;
        // The player's lobby reset starts a new paint generation.
        if (auto* spawner = GetComponent<PlayerSpawner>())
            resetListener_ = spawner->OnResetForLobby.AddListener([this](PlayerSpawner*) { ClearPaintForLobby(); });
    }
    // A copy that arrives after strokes were painted (a later joiner, a
    // resumed owner) learns the generation and its strokes from the host.
    if (!HasStateAuthority()) RPC_RequestPaintHistory();
}

void NetworkPosePaintSync::Despawned(net::NetworkRunner&, bool) {
    // Strokes queued since the last LateUpdate get a last chance to go out here.
    FlushOutgoingPaintStrokes();
    Unsubscribe();
}

void NetworkPosePaintSync::OnDestroy() {
    if (Object() && IsSpawned()) FlushOutgoingPaintStrokes();
    // Does nothing when Despawned has already removed the listeners.
    Unsubscribe();
}

void NetworkPosePaintSync::Unsubscribe() {
    if (!subscribed_) return;
    paint::PaintableTexture::OnAddCommandGlobal().RemoveListener(paintCommandListener_);
    if (auto* spawner = GetComponent<PlayerSpawner>()) spawner->OnResetForLobby.RemoveListener(resetListener_);
    subscribed_ = false;
}

// Besides sending, this tries the body mirror again each frame for as long as it is still due.
void NetworkPosePaintSync::LateUpdate() { FlushOutgoingPaintStrokes(); }

// Strokes that arrived before the target was ready are tried again here, even if no further stroke
// comes in.
void NetworkPosePaintSync::Render() { ApplyPendingReceivedBatches(); }

void NetworkPosePaintSync::HandlePaintCommandAdded(paint::PaintableTexture* texture,
                                                   const paint::CommandDecal* command) {
    // Without the applyingNetworkPaint_ test, a stroke replayed onto the owner's fresh copy would
    // count as newly painted and be sent again.
    if (!Object() || !IsSpawned() || !HasInputAuthority() || !command || applyingNetworkPaint_ ||
        command->preview)
        return;
    paint::PaintableTexture* pose = PoseTexture();
    if (!pose || texture != pose) return;
    // World positions would land elsewhere on a peer whose copy stands in another place, so the
    // stroke is stored relative to the pose object.
    std::unique_ptr<paint::CommandDecal> local = command->SpawnCopyLocal(*pose->transform());
    outgoing_.push_back(NetworkPosePaintStroke::FromCommand(*local));
    paint::CommandPool::Return(std::move(local));
    animatedPaintMirrorDirty_ = true;
}

void NetworkPosePaintSync::FlushOutgoingPaintStrokes() {
    if (!outgoing_.empty() && Object() && IsSpawned()) {
        for (const NetworkPosePaintStroke& stroke : outgoing_) {
            // An owner with state authority records directly. Any other owner sends a request with
            // sequence 0, since only the state authority gives out numbers.
            if (HasStateAuthority()) {
                RecordPosePaintStroke(stroke, paintGeneration());
            } else if (HasInputAuthority()) {
                RPC_RecordPosePaintStroke(EncodePosePaintStroke({paintGeneration(), 0, stroke}));
            }
        }
        outgoing_.clear();
    }
    // One texture copy covers all the strokes since the last one, so ten strokes in a frame still
    // cost a single copy.
    if (animatedPaintMirrorDirty_) TryMirrorPosePaintToAnimatedMesh();
}

void NetworkPosePaintSync::Refuse(const char* why) {
    ++refusedStrokes_;
    Log::Warning(std::string("NetworkPosePaintSync refused a stroke: ") + why);
}

void NetworkPosePaintSync::OnRecordRequested(const net::RpcInfo& info, const PosePaintStrokeBytes& bytes) {
    if (!HasStateAuthority()) return;
    // The service checks the sender too; this object's paint is its owner's alone.
    if (info.Source != InputAuthority()) return Refuse("not the object's input authority");
    // The sender is checked before the budget, so another peer's message does not use up the
    // owner's allowance. The budget comes before decoding, so a stroke over the rate costs no
    // decoding work.
    if (!strokeBudget_.TryTake(Runner()->SimulationTime())) return Refuse("over the stroke rate");
    std::optional<NetworkPosePaintStrokeMessage> message = DecodePosePaintStroke(bytes.bytes);
    if (!message) return Refuse("undecodable");
    if (message->Generation != paintGeneration()) return;  // in flight across a lobby clear
    RecordPosePaintStroke(message->Stroke, message->Generation);
}

void NetworkPosePaintSync::RecordPosePaintStroke(const NetworkPosePaintStroke& stroke, std::int32_t generation) {
    if (!HasStateAuthority() || generation != paintGeneration()) return;
    if (!stroke.IsWellFormed()) return Refuse("a value not finite or out of range");
    // A stroke past the limit is neither kept nor sent, so peers present now and later joiners get
    // the same set. Each one is counted, but the warning is logged once per generation.
    if (kept_.size() >= MaxKeptStrokes) {
        ++refusedStrokes_;
        if (!keptFullLogged_) Log::Warning("NetworkPosePaintSync: this generation holds all the strokes it keeps.");
        keptFullLogged_ = true;
        return;
    }
    // The number is taken only after every check has passed, so refusals leave no gap: after
    // strokes 1 and 2, a refused stroke takes nothing and the next good one is 3.
    const NetworkPosePaintStrokeMessage message{generation, ++paintStrokeSequence_, stroke};
    kept_.push_back(message);
    RPC_ApplyPosePaintStroke(EncodePosePaintStroke(message));
}

void NetworkPosePaintSync::OnHistoryRequested(const net::RpcInfo& info) {
    if (!HasStateAuthority() || !info.Source.IsRealPlayer()) return;
    // try_emplace creates a budget only on a peer's first request; later requests find the same
    // one with whatever allowance is left.
    auto budget = historyBudgets_.try_emplace(info.Source, HistoryBurst, HistoryPerSecond).first;
    if (!budget->second.TryTake(Runner()->SimulationTime())) return;
    // The generation goes ahead of the strokes because adopting a newer one clears the paint,
    // which would wipe strokes applied before it.
    RPC_SendPaintGeneration(info.Source, paintGeneration());
    for (const NetworkPosePaintStrokeMessage& message : kept_)
        RPC_ReplayPosePaintStroke(info.Source, EncodePosePaintStroke(message));
}

void NetworkPosePaintSync::AdoptGeneration(std::int32_t generation) {
    // The same generation keeps what was painted already; the sequence
    // check then skips the replayed strokes this peer has.
    if (generation <= paintGeneration()) return;
    // The reset must come first: it lowers the mirror flag, which the clear may then raise for a
    // body that still needs the cleared texture.
    ResetPaintSyncState(generation);
    ClearPaintTargetsLocal();
}

void NetworkPosePaintSync::TryApplyReceivedPaintStroke(const NetworkPosePaintStrokeMessage& message, bool replayed) {
    if (!Object()) return;
    // The owner painted its live strokes already; a replay is for its fresh copy.
    if (!replayed && HasInputAuthority()) return;
    if (!received_.IsCurrent(message)) return;
    // Through the queue, so a stroke never overtakes lower ones still waiting.
    received_.Offer(message);
    ApplyPendingReceivedBatches();
}

void NetworkPosePaintSync::ApplyPendingReceivedBatches() {
    // Render calls this constantly, so the early return avoids looking up and activating the
    // targets when nothing is waiting.
    if (received_.pending().empty()) return;
    const bool ready = EnsurePaintTargetReady();
    received_.Drain(ready, [this](const NetworkPosePaintStrokeMessage& m) { ApplyPosePaintStroke(m.Stroke); });
}

bool NetworkPosePaintSync::EnsurePaintTargetReady() {
    paint::PaintableTexture* texture = PoseTexture();
    paint::PaintableMesh* mesh = PoseMesh();
    if (!texture || !mesh) return false;
    ActivateTarget(*mesh, *texture);
    // The pose mesh is shown only while posed (the poses handler switches
    // it); it paints hidden, once its character set is shown.
    const engine::Transform* set = texture->transform()->parent();
    return set ? set->gameObject()->activeInHierarchy() : texture->gameObject()->activeSelf();
}

// Unlike the pose mesh, the body must itself be active in the hierarchy. While it is not, the
// mirror stays due.
bool NetworkPosePaintSync::EnsureAnimatedTargetReady() {
    paint::PaintableTexture* texture = AnimatedTexture();
    paint::PaintableMesh* mesh = animatedMesh_.Get();
    if (!texture || !mesh || !texture->gameObject()->activeInHierarchy()) return false;
    ActivateTarget(*mesh, *texture);
    return true;
}

void NetworkPosePaintSync::ApplyPosePaintStroke(const NetworkPosePaintStroke& stroke) {
    if (!cachedBrush_) {
        paint::PaintDecal* first = nullptr;
        paint::PaintDecal* textured = nullptr;
        // Prefers the first brush that has a texture, then the first brush of any kind. The scene
        // search is repeated only while no brush is cached; without one, FillCommand leaves the
        // textures and shape null.
        for (paint::PaintDecal* brush : engine::FindObjectsOfType<paint::PaintDecal>(true)) {
            if (!first) first = brush;
            if (!textured && brush->texture) textured = brush;
        }
        cachedBrush_ = textured ? textured : first;
    }
    std::unique_ptr<paint::CommandDecal> command = paint::CommandPool::Take();
    stroke.FillCommand(*command, cachedBrush_.Get());
    paint::PaintableTexture* texture = PoseTexture();
    paint::PaintableMesh* mesh = PoseMesh();
    // Hands the command back to the pool on every way out, including the early return below and an
    // exception while painting.
    struct ReturnToPool {
        std::unique_ptr<paint::CommandDecal>& command;
        ~ReturnToPool() { paint::CommandPool::Return(std::move(command)); }
    } returned{command};
    if (!texture || !mesh) return;
    {
        FlagScope applying(applyingNetworkPaint_);
        // Local space straight in: the sender's bytes, wherever this copy stands.
        paint::Painter::SubmitLocal(*command, *mesh, *texture);
    }
    animatedPaintMirrorDirty_ = true;
}

void NetworkPosePaintSync::TryMirrorPosePaintToAnimatedMesh() {
    paint::PaintableTexture* pose = PoseTexture();
    if (!pose || !pose->Current() || !EnsureAnimatedTargetReady()) return;
    paint::PaintableTexture* body = AnimatedTexture();
    // The copy needs equal sizes. On a mismatch the flag stays set, so a later flush tries again.
    if (!body->Current() || body->Current()->width() != pose->Current()->width() ||
        body->Current()->height() != pose->Current()->height())
        return;
    render::Graphics::CopyTexture(*pose->Current(), *body->Current());
    animatedPaintMirrorDirty_ = false;
}

// Without a live network object the clear happens locally at once. Otherwise only the state
// authority acts, by sending the next generation number; other copies change nothing here.
void NetworkPosePaintSync::ClearPaintForLobby() {
    if (!Object() || !IsSpawned()) {
        ResetPaintSyncState(paintGeneration() + 1);
        ClearPaintTargetsLocal();
        return;
    }
    if (HasStateAuthority()) RPC_ClearPaintForLobby(paintGeneration() + 1);
}

void NetworkPosePaintSync::ResetPaintSyncState(std::int32_t generation) {
    received_.Reset(generation);
    paintStrokeSequence_ = 0;
    // Unsent strokes belong to the old generation and are dropped with it. Numbering restarts too,
    // so the next recorded stroke is 1.
    outgoing_.clear();
    kept_.clear();
    keptFullLogged_ = false;
    animatedPaintMirrorDirty_ = false;
}

void NetworkPosePaintSync::ClearPaintTargetsLocal() {
    // Commands raised while clearing must not be taken for the owner's own strokes.
    FlagScope applying(applyingNetworkPaint_);
    paint::PaintableTexture* pose = PoseTexture();
    bool poseCleared = false;
    if (pose && pose->activated()) {
        pose->Clear();
        DropHistory(*pose);
        poseCleared = true;
    }
    bool bodyInLine = false;
    paint::PaintableTexture* body = AnimatedTexture();
    if (body && body->activated()) {
        // With equal sizes the body receives the cleared pose texture itself, so the two match
        // exactly; otherwise it is cleared on its own.
        if (poseCleared && pose->Current() && body->Current() &&
            body->Current()->width() == pose->Current()->width() &&
            body->Current()->height() == pose->Current()->height()) {
            render::Graphics::CopyTexture(*pose->Current(), *body->Current());
        } else {
            body->Clear();
        }
        DropHistory(*body);
        bodyInLine = true;
    }
    // If the pose was cleared but the body is not activated yet, the mirror stays due, so a later
    // flush brings the body in line. If the pose was not cleared, there is nothing to copy.
    animatedPaintMirrorDirty_ = poseCleared && !bodyInLine;
}

}  // namespace hs
