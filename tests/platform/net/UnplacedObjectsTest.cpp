/*
 * Checks when a failed placement is to be logged: once when an object first fails, and again only
 * after its template or scene flag changed or its id was forgotten. The test drives one
 * UnplacedObjects through a fixed sequence, so each step depends on what the earlier ones left
 * behind.
 */
#include <gtest/gtest.h>

#include "platform/net/UnplacedObjects.h"

namespace hs::net {
namespace {

peer::ObjectState Of(std::int32_t objectTemplate, bool sceneObject = false) {
    peer::ObjectState state;
    state.Template = objectTemplate;
    state.SceneObject = sceneObject;
    return state;
}

// Each step is a failed place; `reported` is whether it is to be logged.
TEST(UnplacedObjects, AnObjectIsReportedAgainOnlyOnceItsKindChangedOrItWasForgotten) {
    UnplacedObjects unplaced;
    struct Step {
        const char* name;
        NetworkId id;
        peer::ObjectState state;
        bool reported;
    };
    const Step before[] = {
        {"first failure", 4, Of(2), true},
        {"the same again", 4, Of(2), false},
        {"another object", 5, Of(2), true},
        {"another template", 4, Of(3), true},
        {"now a scene object", 4, Of(3, true), true},
        {"unchanged", 4, Of(3, true), false},
    };
    for (const Step& s : before) EXPECT_EQ(unplaced.Failed(s.id, s.state), s.reported) << s.name;

    unplaced.Placed(4);
    EXPECT_TRUE(unplaced.Failed(4, Of(3, true))) << "placed, then failing again";
    peer::ObjectMap snapshot;
    // Only id 5 is in this snapshot, so KeepOnly forgets id 4, and 4 counts as a first failure
    // again below.
    snapshot[5] = Of(2);
    unplaced.KeepOnly(snapshot);
    EXPECT_FALSE(unplaced.Failed(5, Of(2))) << "still in the state";
    EXPECT_TRUE(unplaced.Failed(4, Of(3, true))) << "left the state and came back";
    unplaced.Clear();
    EXPECT_TRUE(unplaced.Empty());
}

}  // namespace
}  // namespace hs::net
