// A listed session as any host may publish it: counts, limits and custom
// properties of any type. Every reader stays inside its bounds, the entry
// rules agree with the state they read, and the room list shows exactly the
// sessions the rules let through.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "rooms/FusionSessionDirectory.h"

using hs::FusionSessionDirectory;
using hs::GameState;
using hs::net::SessionInfo;
using hs::net::SessionProperty;
using D = FusionSessionDirectory;

namespace {

// Abort makes a broken rule a crash the fuzzer records along with the input that caused it. Unlike
// assert, it still works in builds that define NDEBUG.
void Require(bool condition) {
    if (!condition) std::abort();
}

// A cursor that moves forward over the fuzzer's bytes. Past the end Byte keeps returning 0, so an
// input of any length, even an empty one, decodes to some session.
class Input {
public:
    explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Empty() const { return at_ >= bytes_.size(); }
    std::uint8_t Byte() { return Empty() ? 0 : bytes_[at_++]; }
    // Takes the high byte first: 00 00 01 02 becomes 258. Input that ends early fills the low
    // bytes with zeros, so a lone 01 becomes 16777216. The shifts are done unsigned, so a high bit
    // cannot overflow a signed value.
    std::int32_t Int() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return static_cast<std::int32_t>(v);
    }
    // The first byte gives the length, 0 to 255, and the text is cut short if the input ends
    // sooner. It may hold zero bytes and digits alike, so number parsing gets odd strings as well
    // as good ones.
    std::string Text() {
        std::string text;
        for (std::size_t n = Byte(); n > 0 && !Empty(); --n) text.push_back(static_cast<char>(Byte()));
        return text;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Layout: flags, connection count, connection limit, then entries of
// (key, type, value); a key byte past the known keys names one of its own.
SessionInfo Read(Input& in) {
    static const std::string keys[] = {std::string(D::GameStatePropertyKey),
                                       std::string(D::GameplayMaxPlayersPropertyKey),
                                       std::string(D::GameplayPlayerCountPropertyKey),
                                       std::string(D::SpectatorCountPropertyKey)};
    SessionInfo::Data data;
    const std::uint8_t flags = in.Byte();
    data.IsOpen = flags & 1;
    data.IsVisible = flags & 2;
    data.Name = "fuzz";
    // Both counts are passed on raw, so negative ones and a player count above the limit reach the
    // readers too.
    data.PlayerCount = in.Int();
    data.MaxPlayers = in.Int();
    while (!in.Empty()) {
        const std::uint8_t k = in.Byte();
        // Bytes 0 to 3 pick a known key and 4 becomes "x4". A key that comes twice keeps its later
        // value, because the map entry is overwritten.
        const std::string key = k < 4 ? keys[k] : "x" + std::to_string(k);
        // The remainder picks the type: 5 % 3 is 2, which is text. If the input ends right after a
        // key byte, the type reads as 0 and the property becomes the integer 0.
        switch (in.Byte() % 3) {
            case 0: data.Properties[key] = SessionProperty(in.Int()); break;
            case 1: data.Properties[key] = SessionProperty(in.Byte() % 2 == 1); break;
            default: data.Properties[key] = SessionProperty(in.Text());
        }
    }
    return SessionInfo::FromData(data);
}

void CheckReaders(const SessionInfo& session) {
    for (const auto& [key, value] : session.Properties()) {
        // Starting from -1 shows that a failed read really writes 0 and does not just leave the
        // caller's variable alone.
        int number = -1;
        if (!D::TryGetSessionInt(&value, number)) {
            Require(number == 0);
        } else if (value.IsInt()) {
            Require(number == value.AsInt());
        } else if (value.IsString()) {
            // The text is parsed again as a wider number. A reader that wrapped "4294967297" round
            // to 1 would fail here, since strtoll gives the full value.
            Require(std::strtoll(value.AsString().c_str(), nullptr, 10) == number);
        }
        GameState state = GameState::Lobby;
        // The range is checked only when the reader reports success, so any integer or text it
        // accepts must map to one of the three states, 0 to 2.
        if (D::TryGetGameState(&value, state)) Require(static_cast<int>(state) >= 0 && static_cast<int>(state) <= 2);
    }

    const GameState state = D::GetGameState(&session);
    Require(state == GameState::Lobby || state == GameState::GameInProgress || state == GameState::GameEnded);
    const int gameplayLimit = D::GetGameplayMaxPlayers(&session);
    const int players = D::GetGameplayPlayerCount(&session);
    // The published limit may be zero or negative. The bound then becomes 0, so the only player
    // count allowed is 0.
    Require(players >= 0 && players <= std::max(0, gameplayLimit));
    const int places = D::GetMaxSpectators(&session);
    const int spectators = D::GetSpectatorCount(&session);
    Require(places >= 0 && spectators >= 0 && spectators <= places);

    const auto availability = D::GetAvailability(&session);
    Require(static_cast<int>(availability.Reason) >= 0 && static_cast<int>(availability.Reason) <= 8);
    // These two checks run one way only: a joinable session must be an open lobby with room left,
    // but an open lobby with room may still be refused for another reason.
    if (availability.IsJoinable()) Require(state == GameState::Lobby && session.IsOpen() && players < gameplayLimit);
    if (availability.IsSpectatable())
        Require(state == GameState::GameInProgress && session.IsOpen() && spectators < places);
    // Availability is worked out again from the values read above. The form that takes a session
    // and the form that takes plain numbers must not drift apart.
    Require(availability == D::EvaluateAvailability(state, session.IsOpen(), session.MaxPlayers(), gameplayLimit,
                                                    players, spectators));

    const bool shown = D::ShouldShowSessionInRoomList(&session);
    // A running match is listed whenever it is open, even with every spectator place taken, while
    // a lobby is listed only if it can be joined.
    if (state == GameState::GameEnded) Require(!shown);
    if (state == GameState::GameInProgress) Require(shown == session.IsOpen());
    if (state == GameState::Lobby) Require(shown == availability.IsJoinable());
    Require(!D::DescribeSession(&session).empty());

    FusionSessionDirectory directory;
    // Only 0 or 1 can pass the check below, so 99 also catches a listener that was not called. It
    // has to be added before the list is handed over.
    std::size_t published = 99;
    (void)directory.PublicRoomListUpdated.AddListener([&](std::vector<SessionInfo> rooms) { published = rooms.size(); });
    directory.HandleSessionListUpdated({session});
    Require(published == (shown ? 1u : 0u) && directory.AvailableRooms().size() == published);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hs::LogCapture quiet;  // the readers log every listed room
    Input in(std::span<const std::uint8_t>(data, size));
    CheckReaders(Read(in));
    return 0;
}
