#include "app/command_line.h"

#include <cstring>
#include <ostream>

#include "encoding/cp1252.h"

#ifndef BENCH_VERSION
#error "BENCH_VERSION must be defined by the build"
#endif

namespace app {
namespace {

constexpr const char* kUsage =
    "Aufruf: grafikkarten-benchmark [SEKUNDEN] [Qt-Optionen]\n"
    "        grafikkarten-benchmark --help | --version\n"
    "\n"
    "Misst die F\xFCllrate der Grafikkarte: eine feste Szene wird SEKUNDEN lang\n"
    "(ohne Angabe 10) so schnell wie m\xF6glich gezeichnet, danach zeigt das\n"
    "Programm die mittlere Bildrate in Bildern pro Sekunde und ihre Streuung.\n"
    "\n"
    "SEKUNDEN ist eine ganze Zahl, mit $ davor hexadezimal, mit % davor bin\xE4r;\n"
    "sie endet beim ersten Zeichen, das keine Ziffer ist. Ein Text ohne Ziffern,\n"
    "0 und negative Zahlen ergeben L\xE4ufe von genau einem Bild.\n"
    "Qt-Optionen (etwa -platform xcb) stehen hinter der Laufzeit.\n"
    "\n"
    "  grafikkarten-benchmark 30         L\xE4ufe von 30 Sekunden\n"
    "  grafikkarten-benchmark '$1E'      ebenso, hexadezimal (in Hochkommas,\n"
    "                                    sonst ersetzt die Shell $1)\n"
    "\n"
    "  --help      diesen Text zeigen\n"
    "  --version   Name und Version zeigen\n"
    "\n"
    "Hinweise zu L\xE4ufen, deren Messwert gest\xF6rt ist, stehen auf der\n"
    "Standardfehlerausgabe. R\xFC" "ckgabewert: 0, wenn der Benutzer das Programm\n"
    "beendet; 2, wenn der Benchmark nicht laufen kann; 3, wenn die Verbindung zur\n"
    "Anzeige abbricht.\n"
    "\n"
    "Ausf\xFChrlich: man grafikkarten-benchmark\n";

}  // namespace

CommandLineRequest ReadCommandLineRequest(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return CommandLineRequest::kRun;
  if (std::strcmp(argv[1], "--help") == 0) return CommandLineRequest::kHelp;
  if (std::strcmp(argv[1], "--version") == 0) return CommandLineRequest::kVersion;
  return CommandLineRequest::kRun;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out) {
  switch (ReadCommandLineRequest(argc, argv)) {
    case CommandLineRequest::kHelp:
      out << encoding::Cp1252ToUtf8(kUsage) << std::flush;
      return 0;
    case CommandLineRequest::kVersion:
      out << "Grafikkarten-Benchmark " BENCH_VERSION "\n" << std::flush;
      return 0;
    case CommandLineRequest::kRun:
      break;
  }
  return std::nullopt;
}

}  // namespace app
