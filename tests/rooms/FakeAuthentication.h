#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/AuthenticationValues.h"
#include "platform/tasks/TaskCompletionSource.h"

namespace hs::roomstest {

// The identity side as the room flow sees it: values, a failure or no
// answer, and a record of what it was asked.
struct FakeAuthentication {
    std::vector<bool> calls;
    std::exception_ptr failure;
    std::optional<tasks::TaskCompletionSource<net::AuthenticationValues>> hanging;

    static net::AuthenticationValues Values(int n) {
        net::AuthenticationValues values;
        values.AuthType = net::CustomAuthenticationType::Custom;
        values.AuthPostData = {{"firebaseIdToken", "token-" + std::to_string(n)}};
        return values;
    }

    tasks::Task<net::AuthenticationValues> Create(bool forceRefresh) {
        calls.push_back(forceRefresh);
        if (failure) return tasks::FromException<net::AuthenticationValues>(failure);
        if (hanging) return hanging->Task();
        return tasks::FromResult(Values(static_cast<int>(calls.size())));
    }
};

}  // namespace hs::roomstest
