#pragma once

#include <map>
#include <string>

namespace hs::net {

enum class CustomAuthenticationType : int { None = 0, Custom = 1 };

// What a runner presents to the cloud on a lobby join or a start. With the
// custom type the cloud verifies AuthPostData["firebaseIdToken"] with the
// identity service's key and reports the user id.
struct AuthenticationValues {
    CustomAuthenticationType AuthType = CustomAuthenticationType::None;
    std::map<std::string, std::string> AuthPostData;
    // Filled by the runner with the id the cloud reported.
    std::string UserId;

    void SetAuthPostData(std::map<std::string, std::string> data) { AuthPostData = std::move(data); }
};

}  // namespace hs::net
