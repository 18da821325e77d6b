#pragma once

// HS_ASSERT states what must hold inside the program; it is not a check of
// outside input (those throw or drop with a reason). It is on in debug and
// sanitizer builds; with NDEBUG the condition is still compiled, never run.

namespace hs::detail {
[[noreturn]] void AssertFailed(const char* expression, const char* file, int line, const char* message);
}

#ifdef NDEBUG
#define HS_ASSERT(condition, ...) ((void)sizeof(!(condition)))
#else
#define HS_ASSERT(condition, ...) \
    ((condition) ? (void)0 : ::hs::detail::AssertFailed(#condition, __FILE__, __LINE__, "" __VA_ARGS__))
#endif
