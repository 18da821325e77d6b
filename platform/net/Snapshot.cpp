/*
 * Encodes a snapshot as its differences from a baseline the receiver already has, and rebuilds the
 * full snapshot from them. Both directions walk two object lists sorted by id side by side, so
 * ascending order in ObjectMap is what everything here rests on. Word buffers are shared between
 * snapshots rather than copied: an unchanged object keeps its buffer, a changed one gets a new
 * buffer from a WordsPool. The body and the echo are encoded separately, so that one body can
 * serve several clients with the same baseline. The decoder returns nothing at the first value
 * that does not fit.
 */
#include "platform/net/Snapshot.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/Assert.h"


namespace hs::net::peer {
namespace {

// A state message, after the kind and version bytes:
//   tick, tick - baseline (0: whole state), entry count      (varints)
//   per entry, in ascending id order: id - previous id (varint), op, then
//     Whole:   scene flag, template, input authority, word count, words
//     Changed: [input authority, for ChangedAuthority] run count, and per run
//              words skipped since the previous run, run length, words
//     Removed: nothing
//   the echo (8 bytes), each client's own
// Varints are 7 bits a byte, low first; signed ones zigzagged; words are
// 4 bytes little-endian.
enum class Op : std::uint8_t { Whole = 0, Changed = 1, Removed = 2, ChangedAuthority = 3 };
// The size of the F64 that EncodeSnapshotEcho writes; DecodeSnapshot cuts this many bytes off the
// end before it reads the entries.
constexpr std::size_t kEchoBytes = 8;

void WriteVar(WireWriter& w, std::uint32_t v) {
    while (v >= 0x80) {
        // The cast keeps the low byte and the top bit says more follow: 300 is written as 0xAC,
        // then 0x02.
        w.U8(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    w.U8(static_cast<std::uint8_t>(v));
}

// Refuses overlong and over-wide encodings, so each value has one form.
std::uint32_t ReadVar(WireReader& r) {
    std::uint32_t v = 0;
    for (int shift = 0; shift <= 28; shift += 7) {
        std::uint8_t b = r.U8();
        // The fifth byte has room for only the top 4 of 32 bits, hence 0x0F. A later byte of 0
        // adds nothing: 0x80 0x00 would be a second form of 0.
        if (!r.Ok() || (shift == 28 && b > 0x0F) || (shift > 0 && b == 0)) break;
        v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return v;
    }
    // The reader stays failed, so callers can read several values and check Ok once before using
    // them.
    r.Fail();
    return 0;
}

void WriteSigned(WireWriter& w, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    // Zigzag keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3.
    WriteVar(w, (u << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u));
}

std::int32_t ReadSigned(WireReader& r) {
    std::uint32_t u = ReadVar(r);
    return static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1)));
}

bool ReadWords(WireReader& r, std::size_t count, std::uint32_t* out) {
    // Dividing the remaining bytes, rather than multiplying the count, cannot overflow.
    if (count > r.Remaining() / 4) {
        r.Fail();
        return false;
    }
    auto raw = r.Raw(count * 4);
    // Building each word from single bytes gives the same result on any byte order.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint32_t>(raw[4 * i]) | static_cast<std::uint32_t>(raw[4 * i + 1]) << 8 |
                 static_cast<std::uint32_t>(raw[4 * i + 2]) << 16 | static_cast<std::uint32_t>(raw[4 * i + 3]) << 24;
    return r.Ok();
}

// The next run of changed words from `from` on, as [start, end); start is
// `n` when there is none. Equal stretches are skipped a block at a time
// (most of a changed object's words are as they were), then four words.
std::pair<std::size_t, std::size_t> NextRun(const std::uint32_t* before, const std::uint32_t* after, std::size_t from,
                                            std::size_t n) {
    // Loads two words as one 64-bit value; memcpy is used because the words need not be aligned
    // for that.
    auto pair = [](const std::uint32_t* words) {
        std::uint64_t v;
        std::memcpy(&v, words, sizeof v);
        return v;
    };
    constexpr std::size_t kBlock = 32;
    std::size_t i = from;
    while (i + kBlock <= n && std::memcmp(before + i, after + i, kBlock * sizeof(std::uint32_t)) == 0) i += kBlock;
    while (i + 4 <= n && ((pair(before + i) ^ pair(after + i)) | (pair(before + i + 2) ^ pair(after + i + 2))) == 0)
        i += 4;
    while (i < n && before[i] == after[i]) ++i;
    // Both arrays need n words. For {1, 2, 3, 4} and {1, 9, 8, 4} the run from 0 is [1, 3); the
    // next search, from 3, finds nothing and returns {4, 4}.
    std::size_t end = i;
    while (end < n && before[end] != after[end]) ++end;
    return {i, end};
}

// Runs of changed words. A run header is two bytes at most sizes, less than
// one word, so equal words never ride inside a run. The count goes first:
// the runs are found once, kept here unless there are very many.
void WriteRuns(WireWriter& w, const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
    const std::size_t n = after.size();
    constexpr std::size_t kKept = 32;
    std::pair<std::size_t, std::size_t> kept[kKept];
    std::uint32_t runs = 0;
    for (auto run = NextRun(before.data(), after.data(), 0, n); run.first < n;
         run = NextRun(before.data(), after.data(), run.second, n))
        if (++runs <= kKept) kept[runs - 1] = run;
    WriteVar(w, runs);
    std::size_t end = 0;  // of the previous run
    auto write = [&](std::pair<std::size_t, std::size_t> run) {
        // The gap is counted from the end of the previous run: runs [1, 3) and [5, 6) write skips
        // 1 and 2, with lengths 2 and 1.
        WriteVar(w, static_cast<std::uint32_t>(run.first - end));
        WriteVar(w, static_cast<std::uint32_t>(run.second - run.first));
        w.Words({after.data() + run.first, run.second - run.first});
        end = run.second;
    };
    if (runs <= kKept) {
        for (std::uint32_t r = 0; r < runs; ++r) write(kept[r]);
        return;
    }
    // With more than kKept runs the array holds only the first ones, so all are searched again;
    // the inputs have not changed, so the count already written still holds.
    for (auto run = NextRun(before.data(), after.data(), 0, n); run.first < n;
         run = NextRun(before.data(), after.data(), run.second, n))
        write(run);
}

bool ReadRuns(WireReader& r, std::vector<std::uint32_t>& words) {
    std::uint32_t runs = ReadVar(r);
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < runs && r.Ok(); ++i) {
        std::size_t skip = ReadVar(r), length = ReadVar(r);
        // The order of the tests matters: at never passes the size, and once skip is known to fit,
        // the last subtraction cannot wrap. A length of 0 is refused, since the writer makes no
        // empty runs.
        if (!r.Ok() || length == 0 || skip > words.size() - at || length > words.size() - at - skip) return false;
        at += skip;
        if (!ReadWords(r, length, words.data() + at)) return false;
        at += length;
    }
    return r.Ok();
}

bool SameShape(const ObjectState& a, const ObjectState& b) {
    // Runs of changes need equal word counts on both sides. An object that was resized, or took
    // another template under the same id, is sent whole.
    return a.SceneObject == b.SceneObject && a.Template == b.Template && a.State->size() == b.State->size();
}

void WriteEntry(WireWriter& w, NetworkId& previous, NetworkId id, Op op) {
    // Ids 5 and 9 are written as 5 and 4. Calls have to come in ascending id order, or the
    // subtraction wraps.
    WriteVar(w, id - previous);
    w.U8(static_cast<std::uint8_t>(op));
    previous = id;
}

// Shared words are the same words: the host's capture shares them when
// nothing changed.
bool Unchanged(const ObjectState* before, const ObjectState& now) {
    // This compares the buffers' identity, not their content. Equal words in a new buffer count as
    // a change and go out as an entry with no runs.
    return before && before->State == now.State && before->InputAuthority == now.InputAuthority;
}

void WriteChange(WireWriter& w, NetworkId& previous, NetworkId id, const ObjectState* old, const ObjectState& now) {
    // Nothing is written, and EncodeSnapshot leaves the object out of its count by the same test;
    // the two have to agree or the decoder misreads the message.
    if (Unchanged(old, now)) return;
    if (old && SameShape(*old, now)) {
        bool authority = old->InputAuthority != now.InputAuthority;
        WriteEntry(w, previous, id, authority ? Op::ChangedAuthority : Op::Changed);
        if (authority) WriteSigned(w, now.InputAuthority);
        WriteRuns(w, *old->State, *now.State);
        return;
    }
    WriteEntry(w, previous, id, Op::Whole);
    w.Bool(now.SceneObject);
    WriteSigned(w, now.Template);
    WriteSigned(w, now.InputAuthority);
    WriteVar(w, static_cast<std::uint32_t>(now.State->size()));
    w.Words(*now.State);
}

// Calls f(id, before, now) for each object of `baseline` or `current`, in
// id order: `before` null for a new object, `now` null for a removed one.
template <typename F>
void ForEachObject(const Snapshot* baseline, const Snapshot& current, F&& f) {
    // Without a baseline both iterators start at the same end, which makes an empty old list.
    auto old = baseline ? baseline->Objects.begin() : current.Objects.end();
    auto oldEnd = baseline ? baseline->Objects.end() : current.Objects.end();
    for (const auto& [id, object] : current.Objects) {
        // Old ids passed over here are gone from the current list. With baseline {1, 2, 4} and
        // current {2, 3} the calls are 1 removed, 2 in both, 3 new, and 4 removed by the last
        // loop.
        for (; old != oldEnd && old->first < id; ++old) f(old->first, &old->second, nullptr);
        const ObjectState* before = old != oldEnd && old->first == id ? &(old++)->second : nullptr;
        f(id, before, &object);
    }
    for (; old != oldEnd; ++old) f(old->first, &old->second, nullptr);
}

void WriteHeader(WireWriter& w, Kind kind) {
    w.U8(static_cast<std::uint8_t>(kind));
    w.U8(Version);
}

std::optional<ObjectState> ReadWhole(WireReader& r, NetworkId id, WordsPool& pool) {
    ObjectState state;
    state.SceneObject = r.Bool();
    state.Template = ReadSigned(r);
    state.InputAuthority = ReadSigned(r);
    std::uint32_t count = ReadVar(r);
    // The count is checked before the pool sizes a buffer for it, so a bad message cannot ask for
    // a huge one. The scene flag also has to match the id's range.
    if (!r.Ok() || count > MaxObjectWords || state.SceneObject != (id >= SceneObjectIdBase)) return std::nullopt;
    auto words = pool.Take(count);
    if (!ReadWords(r, count, words->data())) return std::nullopt;
    state.State = std::move(words);
    return state;
}

std::optional<ObjectState> ReadChange(WireReader& r, Op op, const ObjectState& old, WordsPool& pool) {
    ObjectState state = old;
    if (op == Op::ChangedAuthority) state.InputAuthority = ReadSigned(r);
    // The old words still belong to the baseline, which may be needed again, so the runs are
    // applied to a copy.
    auto words = pool.Copy(*old.State);
    if (!ReadRuns(r, *words)) return std::nullopt;
    state.State = std::move(words);
    return state;
}

}  // namespace

ObjectState& ObjectMap::operator[](NetworkId id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, NetworkId key) { return e.first < key; });
    // Inserting at the lower bound keeps the ids sorted and unique, as Find and the side-by-side
    // walks need. It may move other entries, so references obtained earlier do not outlast it.
    if (it == entries_.end() || it->first != id) it = entries_.insert(it, Entry{id, ObjectState{}});
    return it->second;
}

const ObjectState* ObjectMap::Find(NetworkId id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, NetworkId key) { return e.first < key; });
    return it != entries_.end() && it->first == id ? &it->second : nullptr;
}

const ObjectState& ObjectMap::at(NetworkId id) const {
    const ObjectState* found = Find(id);
    if (!found) throw std::out_of_range("no object " + std::to_string(id));
    return *found;
}

std::size_t ObjectMap::erase(NetworkId id) {
    return std::erase_if(entries_, [&](const Entry& e) { return e.first == id; });
}

void ObjectMap::Append(NetworkId id, ObjectState state) {
    // Append saves the search that operator[] makes, and relies on the caller for the order; a
    // repeated id trips the assertion too.
    HS_ASSERT(entries_.empty() || entries_.back().first < id, "objects are appended in id order");
    entries_.emplace_back(id, std::move(state));
}

std::shared_ptr<std::vector<std::uint32_t>> WordsPool::Next() {
    if (free_.empty()) {
        lent_.push_back(std::make_shared<std::vector<std::uint32_t>>());
    } else {
        // A reused buffer still holds its old words; Copy and Take overwrite them before handing
        // it out.
        lent_.push_back(std::move(free_.back()));
        free_.pop_back();
    }
    // The pool keeps one reference and the caller gets another, which is how Reclaim tells a
    // buffer in use from a free one.
    return lent_.back();
}

std::shared_ptr<std::vector<std::uint32_t>> WordsPool::Copy(const std::vector<std::uint32_t>& words) {
    auto buffer = Next();
    buffer->assign(words.begin(), words.end());
    return buffer;
}

std::shared_ptr<std::vector<std::uint32_t>> WordsPool::Take(std::size_t count) {
    auto buffer = Next();
    buffer->assign(count, 0);
    return buffer;
}

// The pool's own copy is the last one: no snapshot reads the words any more.
void WordsPool::Reclaim() {
    // Buffers still in use move forward over the gaps: from A in use, B unused and C in use, lent_
    // keeps A and C and B becomes free.
    std::size_t kept = 0;
    for (auto& buffer : lent_) {
        if (buffer.use_count() == 1) free_.push_back(std::move(buffer));
        else lent_[kept++] = std::move(buffer);
    }
    lent_.resize(kept);
}

Bytes EncodeSnapshot(const Snapshot* baseline, const Snapshot& current, Bytes reuse) {
    // The count goes before the entries: a first pass counts them.
    std::uint32_t count = 0;
    ForEachObject(baseline, current, [&](NetworkId, const ObjectState* before, const ObjectState* now) {
        // Removals count as well, since each is written as an entry.
        if (!now || !Unchanged(before, *now)) ++count;
    });
    WireWriter w(std::move(reuse));
    w.Reserve(16 + 48 * count);
    WriteHeader(w, Kind::Snapshot);
    WriteVar(w, static_cast<std::uint32_t>(current.Tick));
    // Distance 0 is taken to mean no baseline, so a baseline has to be older than the current
    // tick. Tick 120 against baseline 117 writes 3.
    WriteVar(w, baseline ? static_cast<std::uint32_t>(current.Tick - baseline->Tick) : 0);
    WriteVar(w, count);
    NetworkId previous = 0;
    ForEachObject(baseline, current, [&](NetworkId id, const ObjectState* before, const ObjectState* now) {
        if (now) WriteChange(w, previous, id, before, *now);
        else WriteEntry(w, previous, id, Op::Removed);
    });
    return w.Take();
}

Bytes EncodeSnapshotEcho(double echo, Bytes reuse) {
    WireWriter w(std::move(reuse));
    w.F64(echo);
    return w.Take();
}

Bytes EncodeSnapshot(const Snapshot* baseline, const Snapshot& current, double echo) {
    Bytes bytes = EncodeSnapshot(baseline, current);
    Bytes tail = EncodeSnapshotEcho(echo);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

std::optional<std::int32_t> PeekSnapshotTick(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    if (r.U8() != static_cast<std::uint8_t>(Kind::Snapshot) || r.U8() != Version) return std::nullopt;
    std::uint32_t tick = ReadVar(r);
    // Tick 0 is refused because a baseline of 0 stands for none. A negative tick, written as
    // unsigned, is above the int32 limit and is refused too.
    if (!r.Ok() || tick == 0 || tick > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(tick);
}

std::optional<DecodedSnapshot> DecodeSnapshot(std::span<const std::uint8_t> bytes,
                                              const std::function<const Snapshot*(std::int32_t)>& findBaseline,
                                              WordsPool* lender) {
    // Without a lender, a pool of its own: what it lends lives on in the snapshot.
    WordsPool own;
    WordsPool& pool = lender ? *lender : own;
    auto tick = PeekSnapshotTick(bytes);
    if (!tick || bytes.size() < kEchoBytes) return std::nullopt;
    DecodedSnapshot out;
    WireReader echo(bytes.last(kEchoBytes));
    out.Echo = echo.F64();
    if (!echo.Ok()) return std::nullopt;

    WireReader r(bytes.first(bytes.size() - kEchoBytes));
    // Kind, version and tick were checked by PeekSnapshotTick; these three reads only move past
    // them.
    r.U8();
    r.U8();
    ReadVar(r);
    out.State.Tick = *tick;
    std::uint32_t age = ReadVar(r);
    // An age of the full tick or more would put the baseline at 0 or below: at tick 120 the
    // largest age is 119.
    if (!r.Ok() || age >= static_cast<std::uint32_t>(*tick)) return std::nullopt;
    out.Baseline = age == 0 ? 0 : *tick - static_cast<std::int32_t>(age);
    static const Snapshot kEmpty;
    const Snapshot* baseline = &kEmpty;
    // The caller may no longer hold that baseline; without it the changes cannot be applied.
    if (out.Baseline != 0 && !(baseline = findBaseline(out.Baseline))) return std::nullopt;

    std::uint32_t entries = ReadVar(r);
    // At worst every old object is removed and as many are new, hence twice MaxObjects. An entry
    // takes at least two bytes, id step and op, so the remaining length bounds the count before
    // memory is reserved.
    if (!r.Ok() || entries > 2 * MaxObjects || entries > r.Remaining() / 2) return std::nullopt;
    ObjectMap& objects = out.State.Objects;
    objects.reserve(baseline->Objects.size() + entries);
    auto old = baseline->Objects.begin();
    const auto oldEnd = baseline->Objects.end();
    NetworkId id = 0;
    for (std::uint32_t e = 0; e < entries; ++e) {
        std::uint32_t step = ReadVar(r);
        auto op = static_cast<Op>(r.U8());
        // A step of 0 would repeat an id, and one past the maximum would wrap; refusing both keeps
        // the ids rising, as Append requires.
        if (!r.Ok() || step == 0 || step > std::numeric_limits<NetworkId>::max() - id) return std::nullopt;
        id += step;
        // Baseline objects without an entry are unchanged and carried over.
        for (; old != oldEnd && old->first < id; ++old) objects.Append(old->first, old->second);
        const ObjectState* before = old != oldEnd && old->first == id ? &(old++)->second : nullptr;
        std::optional<ObjectState> state;
        switch (op) {
            case Op::Removed:
                if (!before) return std::nullopt;
                // The old iterator is already past this object, so leaving it out is all a removal
                // takes. From baseline {1, 2, 4}, removing 2 and adding 3 gives {1, 3, 4}, with 4
                // appended after the loop.
                continue;
            case Op::Whole: state = ReadWhole(r, id, pool); break;
            case Op::Changed:
            case Op::ChangedAuthority:
                if (!before) return std::nullopt;
                state = ReadChange(r, op, *before, pool);
                break;
            default: return std::nullopt;
        }
        if (!state) return std::nullopt;
        objects.Append(id, std::move(*state));
    }
    for (; old != oldEnd; ++old) objects.Append(old->first, old->second);
    // The object limit is tested last because only the final number matters: removals may make
    // room for additions.
    if (!r.Ok() || !r.AtEnd() || objects.size() > MaxObjects) return std::nullopt;
    return out;
}

}  // namespace hs::net::peer
