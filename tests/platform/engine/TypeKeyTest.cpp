/*
 * Checks that world slots and execution orders are keyed by the type itself and not by its name,
 * using types that share their names with those in TypeKeyTwin.cpp.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ExecutionOrder.h"
#include "tests/platform/engine/EngineFixture.h"

namespace hs::engine::test {

// Declared outside the anonymous namespace so that they link to the definitions in the other file.
std::string OtherFilesTwinSlot(World& world);
int OtherFilesTwinOrder();

namespace {

// Same names as the types of TypeKeyTwin.cpp, different types.
struct Twin {
    int value = 5;
};
struct TwinOrdered {};

class TypeKeyTest : public EngineTest {};

TEST_F(TypeKeyTest, SameNamedTypesOfTwoFilesHoldTheirOwnSlots) {
    world.Slot<Twin>().value = 11;
    EXPECT_EQ(OtherFilesTwinSlot(world), "the other file's");
    EXPECT_EQ(world.Slot<Twin>().value, 11);
}

TEST_F(TypeKeyTest, SameNamedTypesOfTwoFilesKeepTheirOwnExecutionOrder) {
    // Registered before the other file registers 7, so a shared key would overwrite the -3.
    ExecutionOrder::Register<TwinOrdered>(-3);
    EXPECT_EQ(OtherFilesTwinOrder(), 7);
    EXPECT_EQ(ExecutionOrder::Of<TwinOrdered>(), -3);
}

}  // namespace
}  // namespace hs::engine::test
