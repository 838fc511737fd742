#pragma once

#include <string_view>

// The texts of the command line of the Windows program: code page 1252.
namespace win_os {

// What "--help" says.
inline constexpr std::string_view kUsage =
    "Aufruf: grafikkarten-benchmark.exe [SEKUNDEN]\n"
    "        grafikkarten-benchmark.exe --help | /? | --version\n"
    "\n"
    "Misst die F\xFCllrate der Grafikkarte: eine feste Szene wird SEKUNDEN lang\n"
    "(ohne Angabe 10) so schnell wie m\xF6glich gezeichnet, danach zeigt das\n"
    "Programm die mittlere Bildrate in Bildern pro Sekunde und ihre Streuung.\n"
    "\n"
    "SEKUNDEN ist eine ganze Zahl, mit $ davor hexadezimal, mit % davor bin\xE4r;\n"
    "sie endet beim ersten Zeichen, das keine Ziffer ist. Ein Text ohne Ziffern,\n"
    "0 und negative Zahlen ergeben L\xE4ufe von genau einem Bild.\n"
    "\n"
    "  grafikkarten-benchmark.exe 30                 L\xE4ufe von 30 Sekunden\n"
    "  grafikkarten-benchmark.exe $1E                ebenso, hexadezimal\n"
    "  grafikkarten-benchmark.exe 10 > ergebnis.txt  Ergebniszeilen in die Datei\n"
    "\n"
    "  --help, /?  diesen Text zeigen\n"
    "  --version   Name und Version zeigen\n"
    "\n"
    "Hinweise zu L\xE4ufen, deren Messwert gest\xF6rt ist, erscheinen im\n"
    "Ergebnisfenster, auf der Standardfehlerausgabe und in der Debug-Ausgabe\n"
    "(etwa mit DebugView zu sehen).\n"
    "R\xFC" "ckgabewert: 0, wenn der Benutzer das Programm beendet; 2, wenn der\n"
    "Benchmark nicht laufen kann; 3, wenn das Direct3D-Ger\xE4t verloren ging und\n"
    "sich nicht wiederherstellen lie\xDF.\n";

// The advice that ends the note on the run length when the first argument looks like an
// option.
inline constexpr std::string_view kRunLengthAdvice =
    "Das Programm kennt au\xDF" "er --help, /? und --version keine Optionen; die Laufzeit in "
    "Sekunden steht als erstes Argument (etwa grafikkarten-benchmark.exe 10).";

}  // namespace win_os
