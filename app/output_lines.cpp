#include "app/output_lines.h"

#include <ostream>

#include "encoding/message_line.h"

namespace app {

using namespace encoding::literals;

void WriteOutputLine(std::ostream& out, std::ostream& err, std::string_view utf8Line) {
  const bool wasTaken = !out.fail();
  out << utf8Line << std::endl;
  if (wasTaken && out.fail()) {
    encoding::WriteMessageLine(
        err,
        "Die Standardausgabe nimmt nichts mehr an (ein voller Datenträger oder eine Pipe "
        "ohne Leser). Was dort stehen sollte, geht verloren; der Rückgabewert ist 1."_cp1252);
  }
}

int ExitCodeAfterOutput(const std::ostream& out, int exitCode) {
  return exitCode == 0 && out.fail() ? kExitOutputLost : exitCode;
}

}  // namespace app
