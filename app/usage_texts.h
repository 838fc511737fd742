#pragma once

#include <string_view>

// What "--help" says on each platform: code page 1252 text.
namespace app {

inline constexpr std::string_view kLinuxUsage =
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

inline constexpr std::string_view kWindowsUsage =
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

// The advice that ends the note on the run length (app/run_length_note.h) when the first
// argument looks like an option: code page 1252 text.
inline constexpr std::string_view kLinuxRunLengthAdvice =
    "Die Laufzeit in Sekunden steht als erstes Argument vor den Qt-Optionen (etwa "
    "grafikkarten-benchmark 10 -platform xcb).";
inline constexpr std::string_view kWindowsRunLengthAdvice =
    "Das Programm kennt au\xDF" "er --help, /? und --version keine Optionen; die Laufzeit in "
    "Sekunden steht als erstes Argument (etwa grafikkarten-benchmark.exe 10).";

}  // namespace app
