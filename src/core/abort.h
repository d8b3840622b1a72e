#pragma once
// The silent abort: stops the running command and shows nothing. Handler guards swallow it;
// every other exception reaches the error window.

#include <exception>

namespace station {

class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Stops the running command without a message.
[[noreturn]] inline void Abort()
{
    throw SilentAbort();
}

} // namespace station
