// fuzz::fail: prints what failed and aborts, so that the input is kept as a crash.

#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace fuzz
