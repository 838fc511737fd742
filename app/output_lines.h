#pragma once

#include <iosfwd>
#include <string_view>

namespace app {

// Exit code when the standard output did not take what the program wrote there (a full
// disk, a pipe whose reader has gone), after everything else went as the user asked.
inline constexpr int kExitOutputLost = 1;

// Writes `utf8Line` and a line end on `out`, flushed. The first time `out` does not take it,
// one line on `err` says that the output is lost and what the exit code will be.
void WriteOutputLine(std::ostream& out, std::ostream& err, std::string_view utf8Line);

// After `out` failed, the exit code kExitOutputLost in place of 0; any other code stays.
int ExitCodeAfterOutput(const std::ostream& out, int exitCode);

}  // namespace app
