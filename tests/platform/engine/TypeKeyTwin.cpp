// A second file with types of the same names as TypeKeyTest.cpp's, each in
// its own anonymous namespace.
#include "platform/engine/ExecutionOrder.h"
#include "platform/engine/World.h"

namespace hs::engine::test {
namespace {
struct Twin {
    std::string text = "the other file's";
};
struct TwinOrdered {};
}  // namespace

std::string OtherFilesTwinSlot(World& world) { return world.Slot<Twin>().text; }

int OtherFilesTwinOrder() {
    ExecutionOrder::Register<TwinOrdered>(7);
    return ExecutionOrder::Of<TwinOrdered>();
}

}  // namespace hs::engine::test
