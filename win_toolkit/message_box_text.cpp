#include "win_toolkit/message_box_text.h"

#include <string>
#include <string_view>

namespace win_toolkit {
namespace {

using namespace encoding::literals;

// Between the two columns of a row.
constexpr encoding::Cp1252View kColumnDash = " – "_cp1252;

// The two columns of an indented row: split at its first run of two or more spaces.
bool SplitRow(std::string_view line, std::string_view& first, std::string_view& second) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == 0 || start == std::string_view::npos) return false;
  const std::size_t gap = line.find("  ", start);
  if (gap == std::string_view::npos) return false;
  const std::size_t next = line.find_first_not_of(' ', gap);
  if (next == std::string_view::npos) return false;
  first = line.substr(start, gap - start);
  second = line.substr(next);
  return true;
}

}  // namespace

encoding::Cp1252String MessageBoxText(encoding::Cp1252View consoleText) {
  const std::string_view text = consoleText.Bytes();
  std::string laidOut;
  bool inParagraph = false;  // the last line written was a paragraph's, still open
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::string_view first;
    std::string_view second;
    if (line.empty()) {
      laidOut += inParagraph ? "\n\n" : "\n";
      inParagraph = false;
    } else if (line.front() != ' ') {
      laidOut += inParagraph ? " " : "";
      laidOut += line;
      inParagraph = true;
    } else {
      if (inParagraph) laidOut += '\n';
      if (SplitRow(line, first, second)) {
        laidOut.append(first).append(kColumnDash.Bytes()).append(second);
      } else {
        laidOut += line;
      }
      laidOut += '\n';
      inParagraph = false;
    }
  }
  if (inParagraph) laidOut += '\n';
  return encoding::Cp1252View::FromBytes(laidOut);
}

}  // namespace win_toolkit
