#pragma once

#include <string_view>

// The texts of the command line of the Linux program, which reads it before the toolkit takes its own options: code page 1252.
namespace startup {

// What "--help" says.
inline constexpr std::string_view kUsage =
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
    "Hinweise zu L\xE4ufen, deren Messwert gest\xF6rt ist, erscheinen im\n"
    "Ergebnisfenster und auf der Standardfehlerausgabe. R\xFC" "ckgabewert: 0, wenn\n"
    "der Benutzer das Programm beendet; 2, wenn der Benchmark nicht laufen kann;\n"
    "3, wenn die Verbindung zur Anzeige abbricht oder der OpenGL-Kontext verloren\n"
    "ging und sich nicht wiederherstellen lie\xDF.\n"
    "\n"
    "Ausf\xFChrlich: man grafikkarten-benchmark\n";

// The advice that ends the note on the run length when the first argument looks like an
// option.
inline constexpr std::string_view kRunLengthAdvice =
    "Die Laufzeit in Sekunden steht als erstes Argument vor den Qt-Optionen (etwa "
    "grafikkarten-benchmark 10 -platform xcb).";

}  // namespace startup
