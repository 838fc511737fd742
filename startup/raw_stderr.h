#pragma once

#include <string_view>

namespace startup {

// Writes `text` to stderr with write(2), retrying on EINTR, without allocating or locking:
// for the paths that end the process from a state where std::cerr may be held by another
// thread or memory is gone. A write that fails or stalls is given up silently.
void WriteToStderr(std::string_view text);

}  // namespace startup
