#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/HeadlessRoomOptions.h"

namespace hs {

// The main job: a host World and its client Worlds on one in-process cloud,
// each loading the main menu and signing in; the host creates a room, the
// clients join it, every peer prints what its player would see, then the
// clients leave and the host leaves.
class HeadlessRoom {
public:
    HeadlessRoom(HeadlessRoomOptions options, std::ostream& out);
    ~HeadlessRoom();
    HeadlessRoom(const HeadlessRoom&) = delete;
    HeadlessRoom& operator=(const HeadlessRoom&) = delete;

    // 0 when the room ran from start to leave; 1, with the reason printed,
    // when a step did not happen in time.
    int Run();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace hs
