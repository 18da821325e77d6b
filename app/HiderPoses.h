#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MatchRounds.h"
#include "platform/engine/Sim.h"

namespace hs {

// The rounds' poses: in each hide phase every phone whose player is an
// alive hider strikes one pose at its pose panel (the pose and the moment
// seeded), and every phone says which pose it sees each alive hider in
// whenever that changes. Once the search has begun, every phone must show
// every hider in the pose the host's copy shows.
class HiderPoses {
public:
    using Phone = MatchRounds::Phone;

    HiderPoses(engine::testing::Sim& sim, std::vector<Phone> phones, std::uint64_t seed);
    ~HiderPoses();
    HiderPoses(const HiderPoses&) = delete;
    HiderPoses& operator=(const HiderPoses&) = delete;

    // False, with the reason in `failure`, when a phone showed a hider in
    // another pose than the host did, or hide phases passed and no hider
    // struck a pose.
    bool Check(std::string& failure) const;
    int PosesStruck() const { return posesStruck; }

private:
    struct Watch;

    void Attach(Watch& watch);
    void Frame(Watch& watch);
    void StrikePose(Watch& watch);
    std::map<std::string, int> Seen(Watch& watch) const;
    void Compare(Watch& watch);

    engine::testing::Sim& sim;
    std::vector<std::unique_ptr<Watch>> watches;
    int hook = 0;
    int posesStruck = 0;
    std::vector<std::string> mismatches;
};

}  // namespace hs
