/*
 * Builds the text that describes a room start and writes it to the log. The three log methods put
 * a stage or a failure snapshot together with the request and runner descriptions, and the runner
 * text begins with app details kept in the current World. The describing methods accept null, so a
 * start can be logged before it has a request or a runner.
 */
#include "rooms/FusionRoomDiagnostics.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "rooms/RoomJoinModeNames.h"

namespace hs {

void FusionRoomDiagnostics::SetAppInfo(AppInfo info) { engine::World::Current().Slot<AppInfo>() = std::move(info); }

// Without a World the struct's defaults are returned, so a log line can still be built then.
FusionRoomDiagnostics::AppInfo FusionRoomDiagnostics::CurrentAppInfo() {
    engine::World* world = engine::World::TryCurrent();
    return world ? world->Slot<AppInfo>() : AppInfo();
}

void FusionRoomDiagnostics::LogRoomStart(const std::string& stage, const FusionRoomStartRequest* request,
                                         net::NetworkRunner* runner, bool tokenValid) {
    Log::Info("[FusionRoomFlow] " + stage + ". " + DescribeRequest(request) + " " +
              Format("{0} TokenValid={1}.", DescribeRunner(runner), tokenValid));
}

void FusionRoomDiagnostics::LogRoomStartSuccess(const std::string& stage, const FusionRoomStartRequest* request,
                                                net::NetworkRunner* runner) {
    Log::Info("[FusionRoomFlow] " + stage + ". " + DescribeRequest(request) + " " + DescribeRunner(runner));
}

void FusionRoomDiagnostics::LogRoomStartFailure(const RoomStartFailureSnapshot& snapshot, net::NetworkRunner* runner) {
    Log::Warning(Format("[FusionRoomFlow] Room start failed. {0} {1} ", snapshot.ToString(), DescribeRunner(runner)) +
                 Format("LikelyRegionMismatch={0}.", snapshot.IsLikelyRegionMismatch()));
}

std::string FusionRoomDiagnostics::DescribeRequest(const FusionRoomStartRequest* request) {
    if (!request) return "Request=<null>.";
    return Format("Mode={0}, Session='{1}', JoinMode={2}, ", request->GameMode, request->SessionName,
                  request->JoinMode) +
           Format("GameplayMaxPlayers={0}, Public={1}.", request->GameplayMaxPlayers, request->IsPublic);
}

std::string FusionRoomDiagnostics::DescribeRunner(net::NetworkRunner* runner) {
    const AppInfo app = CurrentAppInfo();
    const std::string head = Format("Platform={0}, AppId={1}, ", app.Platform, app.AppId);
    // Built before the runner is touched, because both the null case and the catch block return
    // it.
    const std::string absent = head + Format("Region='{0}', SessionValid={1}, Connections={2}/{3}, ", "", false, 0, 0) +
                               "ConnectionType=<none>.";
    if (!runner) return absent;
    try {
        const net::SessionInfo& session = runner->SessionInfo();
        // Validity decides which session values are read. A valid session with 2 of 6 places taken
        // gives Connections=2/6, while an invalid one gives an empty region and 0/0, though its
        // connection type still comes from the runner.
        const bool valid = session.IsValid();
        return head +
               Format("Region='{0}', SessionValid={1}, Connections={2}/{3}, ", valid ? session.Region() : "", valid,
                      valid ? session.PlayerCount() : 0, valid ? session.MaxPlayers() : 0) +
               "ConnectionType=" + net::ToString(runner->CurrentConnectionType()) + ".";
    } catch (const std::exception& e) {
        // A failed read costs only the details: the caller still gets a full line and the room
        // start goes on.
        Log::Warning(std::string("[FusionRoomFlow] Could not read runner diagnostics. ") + e.what());
        return absent;
    }
}

}  // namespace hs
