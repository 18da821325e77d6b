/*
 * Gives Vector3Int range-checked access by index through the shared Component helper, with the
 * table order fixing 0, 1, 2 as x, y, z.
 */
#include "platform/core/Vector3Int.h"

#include "platform/core/MathDetail.h"

namespace hs {

namespace {
constexpr int Vector3Int::*const kFields[] = {&Vector3Int::x, &Vector3Int::y, &Vector3Int::z};
}

int& Vector3Int::operator[](int index) { return detail::Component(*this, kFields, index, "Vector3Int"); }
int Vector3Int::operator[](int index) const { return detail::Component(*this, kFields, index, "Vector3Int"); }

}  // namespace hs
