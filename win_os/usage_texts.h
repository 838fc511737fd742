#pragma once

#include "encoding/cp1252_text.h"

// The texts of the command line of the Windows program.
namespace win_os {

using namespace encoding::literals;

// What "--help" says.
inline constexpr encoding::Cp1252View kUsage =
    "Aufruf: grafikkarten-benchmark.exe [SEKUNDEN]\n"
    "        grafikkarten-benchmark.exe --help | /? | --version\n"
    "\n"
    "Misst die Füllrate der Grafikkarte: Eine feste Szene wird SEKUNDEN lang\n"
    "(ohne Angabe 10) so schnell wie möglich gezeichnet, danach zeigt das\n"
    "Programm die mittlere Bildrate in Bildern pro Sekunde und ihre Streuung.\n"
    "\n"
    "SEKUNDEN ist eine ganze Zahl, mit $ davor hexadezimal, mit % davor binär;\n"
    "sie endet beim ersten Zeichen, das keine Ziffer ist. Ein Text ohne Ziffern,\n"
    "0 und negative Zahlen ergeben Läufe von genau einem Bild.\n"
    "\n"
    "  grafikkarten-benchmark.exe 30                 Läufe von 30 Sekunden\n"
    "  grafikkarten-benchmark.exe $1E                ebenso, hexadezimal\n"
    "  grafikkarten-benchmark.exe 10 > ergebnis.txt  Ergebniszeilen in die Datei\n"
    "\n"
    "  --help, /?  diesen Text zeigen\n"
    "  --version   Name und Version zeigen\n"
    "\n"
    "Anmerkungen zu Läufen, deren Messwert gestört ist, erscheinen im\n"
    "Ergebnisfenster, auf der Standardfehlerausgabe und in der Debug-Ausgabe\n"
    "(etwa mit DebugView zu sehen).\n"
    "Rückgabewert: 0, wenn der Benutzer das Programm beendet; 2, wenn der\n"
    "Benchmark nicht laufen kann; 3, wenn das Direct3D-Gerät verloren ging und\n"
    "sich nicht wiederherstellen ließ.\n"_cp1252;

// The advice that ends the note on the run length when the first argument looks like an
// option.
inline constexpr encoding::Cp1252View kRunLengthAdvice =
    "Das Programm kennt außer --help, /? und --version keine Optionen; die Laufzeit in "
    "Sekunden steht als erstes Argument (etwa grafikkarten-benchmark.exe 10)."_cp1252;

}  // namespace win_os
