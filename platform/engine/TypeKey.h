#pragma once

namespace hs::engine {

// A key that names one C++ type. Unlike std::type_index it tells apart two
// types of the same name in different files' anonymous namespaces: with
// clang their type_info objects compare equal, and such types would share
// a World slot or an execution order.
using TypeKey = const void*;

namespace detail {
template <typename T>
inline constexpr char kTypeKeyTag = 0;
}

template <typename T>
TypeKey TypeKeyOf() {
    return &detail::kTypeKeyTag<T>;
}

}  // namespace hs::engine
