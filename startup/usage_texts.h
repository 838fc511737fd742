#pragma once

#include "encoding/cp1252_text.h"

// The texts of the command line of the Linux program, which reads it before the toolkit
// takes its own options.
namespace startup {

using namespace encoding::literals;

// What "--help" says.
inline constexpr encoding::Cp1252View kUsage =
    "Aufruf: grafikkarten-benchmark [SEKUNDEN] [Qt-Optionen]\n"
    "        grafikkarten-benchmark --help | --version\n"
    "\n"
    "Misst die Füllrate der Grafikkarte: Eine feste Szene wird SEKUNDEN lang\n"
    "(ohne Angabe 10) so schnell wie möglich gezeichnet, danach zeigt das\n"
    "Programm die mittlere Bildrate in Bildern pro Sekunde und ihre Streuung.\n"
    "\n"
    "SEKUNDEN ist eine ganze Zahl, mit $ davor hexadezimal, mit % davor binär;\n"
    "sie endet beim ersten Zeichen, das keine Ziffer ist. Ein Text ohne Ziffern,\n"
    "0 und negative Zahlen ergeben Läufe von genau einem Bild.\n"
    "Qt-Optionen (etwa -platform xcb) stehen hinter der Laufzeit.\n"
    "\n"
    "  grafikkarten-benchmark 30         Läufe von 30 Sekunden\n"
    "  grafikkarten-benchmark '$1E'      ebenso, hexadezimal (in Hochkommas,\n"
    "                                    sonst ersetzt die Shell $1)\n"
    "\n"
    "  --help      diesen Text zeigen\n"
    "  --version   Name und Version zeigen\n"
    "\n"
    "Anmerkungen zu Läufen, deren Messwert gestört ist, erscheinen im\n"
    "Ergebnisfenster und auf der Standardfehlerausgabe. Rückgabewert: 0, wenn\n"
    "der Benutzer das Programm beendet; 2, wenn der Benchmark nicht laufen kann;\n"
    "3, wenn die Verbindung zur Anzeige abbricht oder der OpenGL-Kontext verloren\n"
    "ging und sich nicht wiederherstellen ließ.\n"
    "\n"
    "Ausführlich: man grafikkarten-benchmark\n"_cp1252;

// The advice that ends the note on the run length when the first argument looks like an
// option.
inline constexpr encoding::Cp1252View kRunLengthAdvice =
    "Die Laufzeit in Sekunden steht als erstes Argument vor den Qt-Optionen (etwa "
    "grafikkarten-benchmark 10 -platform xcb)."_cp1252;

}  // namespace startup
