#include "platform/net/Snapshot.h"

#include <algorithm>


namespace hs::net::peer {
namespace {

enum class Op : std::uint8_t { Whole = 0, Changed = 1, Removed = 2 };

// Runs of changed words; gaps of up to two equal words are sent inside a run
// because a run header costs four bytes.
void WriteRuns(WireWriter& w, const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t n = after.size();
    for (std::size_t i = 0; i < n;) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        std::size_t lastDiff = i;
        for (std::size_t j = i + 1; j < n && j - lastDiff <= 3; ++j)
            if (before[j] != after[j]) lastDiff = j;
        runs.emplace_back(i, lastDiff - i + 1);
        i = lastDiff + 1;
    }
    w.U16(static_cast<std::uint16_t>(runs.size()));
    for (auto [start, count] : runs) {
        w.U16(static_cast<std::uint16_t>(start));
        w.U16(static_cast<std::uint16_t>(count));
        w.Words({after.data() + start, count});
    }
}

void WriteHeader(WireWriter& w, Kind kind) {
    w.U8(static_cast<std::uint8_t>(kind));
    w.U8(Version);
}

// Kind, version, tick and baseline tick come before the echo.
constexpr std::size_t kEchoOffset = 10;

}  // namespace

Bytes EncodeSnapshot(const Snapshot* baseline, const Snapshot& current, double echo) {
    WireWriter w;
    WriteHeader(w, Kind::Snapshot);
    w.I32(current.Tick);
    w.I32(baseline ? baseline->Tick : 0);
    w.F64(echo);
    std::size_t countAt = w.Size();
    w.U32(0);
    std::uint32_t entries = 0;
    for (const auto& [id, object] : current.Objects) {
        const ObjectState* old = nullptr;
        if (baseline) {
            auto it = baseline->Objects.find(id);
            if (it != baseline->Objects.end() && it->second.SceneObject == object.SceneObject &&
                it->second.Template == object.Template && it->second.State->size() == object.State->size())
                old = &it->second;
        }
        if (old && old->State == object.State && old->InputAuthority == object.InputAuthority) continue;
        ++entries;
        w.U32(id);
        if (old) {
            w.U8(static_cast<std::uint8_t>(Op::Changed));
            w.I32(object.InputAuthority);
            WriteRuns(w, *old->State, *object.State);
        } else {
            w.U8(static_cast<std::uint8_t>(Op::Whole));
            w.Bool(object.SceneObject);
            w.I32(object.Template);
            w.I32(object.InputAuthority);
            w.U32(static_cast<std::uint32_t>(object.State->size()));
            w.Words(*object.State);
        }
    }
    if (baseline) {
        for (const auto& [id, object] : baseline->Objects) {
            if (current.Objects.count(id)) continue;
            ++entries;
            w.U32(id);
            w.U8(static_cast<std::uint8_t>(Op::Removed));
        }
    }
    Bytes bytes = w.Take();
    for (int i = 0; i < 4; ++i) bytes[countAt + i] = static_cast<std::uint8_t>(entries >> (8 * i));
    return bytes;
}

void SetSnapshotEcho(Bytes& snapshot, double echo) {
    WireWriter w;
    w.F64(echo);
    std::copy(w.Data().begin(), w.Data().end(), snapshot.begin() + kEchoOffset);
}

std::optional<DecodedSnapshot> DecodeSnapshot(std::span<const std::uint8_t> bytes,
                                              const std::function<const Snapshot*(std::int32_t)>& findBaseline) {
    WireReader r(bytes);
    if (r.U8() != static_cast<std::uint8_t>(Kind::Snapshot) || r.U8() != Version) return std::nullopt;
    DecodedSnapshot out;
    out.State.Tick = r.I32();
    out.Baseline = r.I32();
    out.Echo = r.F64();
    if (!r.Ok() || out.State.Tick <= 0 || out.Baseline < 0 || out.Baseline >= out.State.Tick) return std::nullopt;
    const Snapshot* baseline = nullptr;
    if (out.Baseline != 0) {
        baseline = findBaseline(out.Baseline);
        if (!baseline) return std::nullopt;
        out.State.Objects = baseline->Objects;
    }
    std::uint32_t entries = r.Count(5);
    if (entries > 2 * MaxObjects) return std::nullopt;
    std::vector<std::uint32_t> words;
    for (std::uint32_t e = 0; e < entries && r.Ok(); ++e) {
        NetworkId id = r.U32();
        auto op = static_cast<Op>(r.U8());
        if (op == Op::Removed) {
            if (!out.State.Objects.erase(id)) return std::nullopt;
        } else if (op == Op::Whole) {
            ObjectState state;
            state.SceneObject = r.Bool();
            state.Template = r.I32();
            state.InputAuthority = r.I32();
            std::uint32_t count = r.U32();
            if (!r.Ok() || count > MaxObjectWords || !r.Words(count, words)) return std::nullopt;
            if (state.SceneObject != (id >= SceneObjectIdBase)) return std::nullopt;
            state.State = std::make_shared<const std::vector<std::uint32_t>>(words);
            out.State.Objects[id] = std::move(state);
        } else if (op == Op::Changed) {
            auto it = out.State.Objects.find(id);
            if (it == out.State.Objects.end()) return std::nullopt;
            it->second.InputAuthority = r.I32();
            auto changed = std::make_shared<std::vector<std::uint32_t>>(*it->second.State);
            std::uint16_t runs = r.U16();
            for (std::uint16_t i = 0; i < runs && r.Ok(); ++i) {
                std::size_t start = r.U16(), count = r.U16();
                if (!r.Ok() || start + count > changed->size() || !r.Words(count, words)) return std::nullopt;
                std::copy(words.begin(), words.end(), changed->begin() + static_cast<std::ptrdiff_t>(start));
            }
            it->second.State = std::move(changed);
        } else {
            return std::nullopt;
        }
        if (out.State.Objects.size() > MaxObjects) return std::nullopt;
    }
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return out;
}

}  // namespace hs::net::peer
