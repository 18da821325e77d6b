#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/Wire.h"
#include "platform/net/WireArchive.h"

namespace hs::net {

class NetworkBehaviour;

// Who may send an RPC, checked on the receiver against the sender the cloud
// stamped on the message.
enum class RpcSources : std::uint8_t { StateAuthority = 1, InputAuthority = 2, All = 3 };
// Who runs it. Player: the first argument is the target player.
enum class RpcTargets : std::uint8_t { All = 0, StateAuthority = 1, InputAuthority = 2, Player = 3 };

struct RpcOptions {
    bool InvokeLocal = true;  // a caller that is a target runs it at once
    bool Reliable = true;     // once and in order; else it may be lost
    bool TickAligned = true;  // accepted: a host's RPC always runs after its tick's state
};

struct RpcInfo {
    PlayerRef Source;
    int Tick = 0;
    bool IsInvokeLocal = false;
    bool Reliable = true;
};

// Argument encoding: fixed layouts only (numbers, booleans, enums, player
// references, texts, and plain structs such as vectors, fixed strings and
// message records, copied byte for byte). Float arguments and float vectors
// must be finite. A struct copied from the wire can hold any bytes: give it
// NetworkBool rather than bool fields, and check its floats and ranges on
// arrival.
namespace RpcArgs {
inline constexpr std::size_t MaxTextBytes = 4096;

// Float vectors go component by component, so a NaN or infinity fails the
// read as it does for a float argument.
template <typename T>
inline constexpr bool IsFloatVector =
    std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Quaternion>;

// One layout per argument type, for writing, reading and measuring; `V` is
// const when writing or measuring.
template <typename A, typename V>
void Serialize(A& a, V& value) {
    using T = std::remove_const_t<V>;
    if constexpr (std::is_same_v<T, bool>) a.Bool(value);
    else if constexpr (std::is_same_v<T, PlayerRef>) a.I32(value.RawEncoded);
    else if constexpr (std::is_same_v<T, std::string>) a.Text(value, MaxTextBytes);
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        using U = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        std::int64_t wide = static_cast<std::int64_t>(value);
        a.I64(wide);
        if constexpr (A::Reading) {
            a.Check(wide >= static_cast<std::int64_t>(std::numeric_limits<U>::min()) &&
                    (wide <= 0 || static_cast<std::uint64_t>(wide) <= static_cast<std::uint64_t>(std::numeric_limits<U>::max())));
            value = static_cast<T>(wide);
        }
    } else if constexpr (std::is_same_v<T, float>) a.F32(value);
    else if constexpr (std::is_same_v<T, double>) a.F64(value);
    else if constexpr (IsFloatVector<T>) {
        float components[sizeof(T) / sizeof(float)];
        std::memcpy(components, &value, sizeof(T));
        for (float& c : components) a.F32(c);
        if constexpr (A::Reading) std::memcpy(&value, components, sizeof(T));
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "RPC arguments have a fixed layout");
        if constexpr (A::Reading) a.Raw({reinterpret_cast<std::uint8_t*>(&value), sizeof(T)});
        else a.Raw({reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)});
    }
}

template <typename T>
void Write(WireWriter& w, const T& value) {
    WriteArchive a(w);
    Serialize(a, value);
}

template <typename T>
T Read(WireReader& r) {
    ReadArchive a(r);
    T value{};
    Serialize(a, value);
    return value;
}
}  // namespace RpcArgs

// One declared RPC of a behaviour; its number is its declaration order.
class RpcSlot {
public:
    RpcSlot(NetworkBehaviour& owner, std::string name, RpcSources sources, RpcTargets targets, RpcOptions options);
    virtual ~RpcSlot() = default;
    RpcSlot(const RpcSlot&) = delete;
    RpcSlot& operator=(const RpcSlot&) = delete;

    const std::string& Name() const { return name_; }
    RpcSources Sources() const { return sources_; }
    RpcTargets Targets() const { return targets_; }
    const RpcOptions& Options() const { return options_; }
    int Index() const { return index_; }
    NetworkBehaviour& Owner() const { return owner_; }

    // Runs the handler with arguments read from `args`; false (nothing run)
    // when they do not decode exactly.
    virtual bool Dispatch(const RpcInfo& info, WireReader& args) = 0;

protected:
    // Sends the encoded arguments by the rules and runs `runLocal` at once
    // when this peer is a target and the RPC invokes locally.
    void Send(Bytes args, PlayerRef targetPlayer, const std::function<void(const RpcInfo&)>& runLocal);

private:
    NetworkBehaviour& owner_;
    std::string name_;
    RpcSources sources_;
    RpcTargets targets_;
    RpcOptions options_;
    int index_ = 0;
};

// An RPC member of a networked behaviour:
//
//   Rpc<PlayerRef, int> RPC_PlayMusicFor{*this, "RPC_PlayMusicFor", RpcSources::StateAuthority,
//                                        RpcTargets::Player, [this](const RpcInfo&, PlayerRef, int id) {...}};
//   RPC_PlayMusicFor(player, 3);
template <typename... Args>
class Rpc final : public RpcSlot {
public:
    using Handler = std::function<void(const RpcInfo&, Args...)>;

    Rpc(NetworkBehaviour& owner, std::string name, RpcSources sources, RpcTargets targets, Handler handler,
        RpcOptions options = {})
        : RpcSlot(owner, std::move(name), sources, targets, options), handler_(std::move(handler)) {}

    void operator()(const Args&... args) {
        WireWriter w;
        WriteArchive a(w);
        (RpcArgs::Serialize(a, args), ...);
        PlayerRef target;
        if constexpr (sizeof...(Args) > 0) {
            using First = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
            if constexpr (std::is_same_v<First, PlayerRef>) target = std::get<0>(std::tie(args...));
        }
        Send(w.Take(), target, [&](const RpcInfo& info) { handler_(info, args...); });
    }

    bool Dispatch(const RpcInfo& info, WireReader& r) override {
        std::tuple<std::decay_t<Args>...> values;
        ReadArchive a(r);
        std::apply([&](auto&... v) { (RpcArgs::Serialize(a, v), ...); }, values);
        // The arguments end the message: anything after them is not ours.
        if (!r.Ok() || !r.AtEnd()) return false;
        std::apply([&](auto&... a) { handler_(info, a...); }, values);
        return true;
    }

private:
    Handler handler_;
};

}  // namespace hs::net
