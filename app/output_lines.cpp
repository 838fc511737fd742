#include "app/output_lines.h"

#include <ostream>

#include "encoding/message_line.h"

namespace app {

void WriteOutputLine(std::ostream& out, std::ostream& err, std::string_view utf8Line) {
  const bool wasTaken = !out.fail();
  out << utf8Line << std::endl;
  if (wasTaken && out.fail()) {
    encoding::WriteMessageLine(
        err,
        "Die Standardausgabe nimmt nichts mehr an (ein voller Datentr\xE4ger oder eine Pipe "
        "ohne Leser). Was dort stehen sollte, geht verloren; der R\xFC" "ckgabewert ist 1.");
  }
}

int ExitCodeAfterOutput(const std::ostream& out, int exitCode) {
  return exitCode == 0 && out.fail() ? kExitOutputLost : exitCode;
}

}  // namespace app
