#pragma once

#include <string>

#include "platform/net/NetworkRunner.h"
#include "rooms/FusionRoomStartRequest.h"
#include "rooms/RoomStartFailureSnapshot.h"

namespace hs {

// The log lines of room starts. Nothing secret goes in: no token bytes, no
// authentication values.
class FusionRoomDiagnostics {
public:
    // What the runner lines name; the app sets them per World.
    struct AppInfo {
        std::string Platform = "Headless";
        std::string AppId = "local";
    };
    static void SetAppInfo(AppInfo info);
    static AppInfo CurrentAppInfo();

    static void LogRoomStart(const std::string& stage, const FusionRoomStartRequest* request,
                             net::NetworkRunner* runner, bool tokenValid);
    static void LogRoomStartSuccess(const std::string& stage, const FusionRoomStartRequest* request,
                                    net::NetworkRunner* runner);
    static void LogRoomStartFailure(const RoomStartFailureSnapshot& snapshot, net::NetworkRunner* runner);

    static std::string DescribeRequest(const FusionRoomStartRequest* request);
    static std::string DescribeRunner(net::NetworkRunner* runner);
};

}  // namespace hs
