#include "win_toolkit/message_box_text.h"

#include <gtest/gtest.h>

#include <string>

#include "win_os/usage_texts.h"

namespace {

using namespace encoding::literals;

TEST(MessageBoxText, ConsoleLayoutTable) {
  struct Row {
    const char* name;
    encoding::Cp1252View console;
    encoding::Cp1252View box;
  };
  const Row rows[] = {
      {"a paragraph's lines become one", "Misst die Füllrate\nder Grafikkarte.\n"_cp1252,
       "Misst die Füllrate der Grafikkarte.\n"_cp1252},
      {"paragraphs stay apart", "Eins\nzwei.\n\nDrei.\n"_cp1252,
       "Eins zwei.\n\nDrei.\n"_cp1252},
      {"a row's columns", "Beispiele\n  prog 30        Läufe von 30 Sekunden\n"_cp1252,
       "Beispiele\nprog 30 – Läufe von 30 Sekunden\n"_cp1252},
      {"an indented line without columns",
       "Aufruf: prog [SEKUNDEN]\n        prog --help | /?\n"_cp1252,
       "Aufruf: prog [SEKUNDEN]\n        prog --help | /?\n"_cp1252},
      {"rows, then a paragraph",
       "  --help, /?  Text zeigen\n  --version   Version zeigen\n\nRückgabewert\n"_cp1252,
       "--help, /? – Text zeigen\n--version – Version zeigen\n\nRückgabewert\n"_cp1252},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(win_toolkit::MessageBoxText(row.console).View(), row.box);
  }
}

// The program's own help: no column is aligned with spaces in the box any more.
TEST(MessageBoxText, TheHelpHasNoSpaceAlignedColumns) {
  const std::string box(win_toolkit::MessageBoxText(win_os::kUsage).Bytes());
  EXPECT_NE(box.find("grafikkarten-benchmark.exe 30 \x96 L\xE4ufe von 30 Sekunden\n"),
            std::string::npos)
      << box;
  EXPECT_NE(box.find("--help, /? \x96 diesen Text zeigen\n"), std::string::npos) << box;
  for (std::size_t start = 0, end; start < box.size(); start = end + 1) {
    end = box.find('\n', start);
    const std::string line = box.substr(start, end - start);
    const std::size_t text = line.find_first_not_of(' ');
    if (text != std::string::npos) EXPECT_EQ(line.find("  ", text), std::string::npos) << line;
  }
}

}  // namespace
