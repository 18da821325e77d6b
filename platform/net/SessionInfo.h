#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hs::net {


// A session property: an integer, a boolean or a text, as the cloud stores it.
struct SessionProperty {
    std::variant<std::int32_t, bool, std::string> Value;

    SessionProperty() = default;
    SessionProperty(std::int32_t v) : Value(v) {}
    SessionProperty(bool v) : Value(v) {}
    SessionProperty(std::string v) : Value(std::move(v)) {}
    SessionProperty(const char* v) : Value(std::string(v)) {}

    bool IsInt() const { return std::holds_alternative<std::int32_t>(Value); }
    bool IsBool() const { return std::holds_alternative<bool>(Value); }
    bool IsString() const { return std::holds_alternative<std::string>(Value); }
    std::int32_t AsInt() const { return IsInt() ? std::get<std::int32_t>(Value) : 0; }
    bool AsBool() const { return IsBool() && std::get<bool>(Value); }
    std::string AsString() const { return IsString() ? std::get<std::string>(Value) : std::string(); }
    // "12", "True", "text": how the property reads in logs.
    std::string ToString() const;

    friend bool operator==(const SessionProperty&, const SessionProperty&) = default;
};

using SessionProperties = std::map<std::string, SessionProperty>;

// The runner side of a live session: where the host's changes go.
class SessionWriter {
public:
    virtual ~SessionWriter() = default;
    virtual bool CanWriteSession() const = 0;
    // False (nothing sent) when the change, or the properties it leads to,
    // exceed what a session may hold.
    virtual bool WriteSession(std::optional<bool> open, std::optional<bool> visible, const SessionProperties& changes,
                              const SessionProperties& merged) = 0;
};

// What the cloud knows of a session. A runner's current session is live:
// the host's writes go to the cloud; a session-list entry is a copy.
class SessionInfo {
public:
    SessionInfo() = default;

    bool IsValid() const { return valid_; }
    const std::string& Name() const { return name_; }
    const std::string& Region() const { return region_; }
    int PlayerCount() const { return playerCount_; }
    int MaxPlayers() const { return maxPlayers_; }
    bool IsOpen() const { return isOpen_; }
    bool IsVisible() const { return isVisible_; }
    const SessionProperties& Properties() const { return properties_; }

    // Host only (a client's write is refused with a warning). The change is
    // applied locally at once and sent to the cloud, which updates the lobby.
    void IsOpen(bool open);
    void IsVisible(bool visible);
    // Merges the given properties into the session's; false (with a
    // warning) on a client or without a valid session.
    bool UpdateCustomProperties(const SessionProperties& changes);

    // The data fields, as filled by the runner from the cloud.
    struct Data {
        std::string Name;
        std::string Region;
        int PlayerCount = 0;
        int MaxPlayers = 0;
        bool IsOpen = true;
        bool IsVisible = true;
        SessionProperties Properties;
        friend bool operator==(const Data&, const Data&) = default;
    };
    static SessionInfo FromData(const Data& data, SessionWriter* owner = nullptr);
    Data ToData() const;

private:
    bool Write(std::optional<bool> open, std::optional<bool> visible, const SessionProperties& changes);

    bool valid_ = false;
    std::string name_;
    std::string region_;
    int playerCount_ = 0;
    int maxPlayers_ = 0;
    bool isOpen_ = true;
    bool isVisible_ = true;
    SessionProperties properties_;
    SessionWriter* owner_ = nullptr;
};

}  // namespace hs::net
