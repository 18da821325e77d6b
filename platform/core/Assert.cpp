/*
 * Prints the failed expression and its place to stderr, then aborts; an empty message drops its
 * separator too.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace hs::detail {

void AssertFailed(const char* expression, const char* file, int line, const char* message) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s%s%s\n", file, line, expression, *message ? ": " : "",
                 message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace hs::detail
