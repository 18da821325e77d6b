/*
 * Gives Vector2Int range-checked access by index, 0 for x and 1 for y, through the shared
 * Component helper.
 */
#include "platform/core/Vector2Int.h"

#include "platform/core/MathDetail.h"

namespace hs {

namespace {
// An entry's position is the index callers pass, so the order must stay x, y.
constexpr int Vector2Int::*const kFields[] = {&Vector2Int::x, &Vector2Int::y};
}

int& Vector2Int::operator[](int index) { return detail::Component(*this, kFields, index, "Vector2Int"); }
int Vector2Int::operator[](int index) const { return detail::Component(*this, kFields, index, "Vector2Int"); }

}  // namespace hs
