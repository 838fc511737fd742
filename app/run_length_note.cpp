#include "app/run_length_note.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/run_duration.h"
#include "encoding/cp1252_text.h"

namespace app {

using namespace encoding::literals;

namespace {

// Octets of the argument shown in the note; a longer one is cut short with "…".
constexpr std::size_t kShownLength = 40;

bool IsPlain(const bench::LenientReading& reading, std::string_view text) {
  return reading.hasDigits && reading.end == text.size() && !reading.negative &&
         reading.base == 10 && reading.magnitude >= 1 &&
         reading.magnitude <= bench::kLongestRunSeconds;
}

// A command-line option rather than a number: "-platform", "--"; not "-1" or "- 7".
bool LooksLikeOption(std::string_view text) {
  return text.size() >= 2 && text[0] == '-' && text[1] != ' ' && text[1] != '\t' &&
         !(text[1] >= '0' && text[1] <= '9');
}

// The argument as the note shows it: printable ASCII, within quotes, at most kShownLength
// octets. Other octets become "?": they are in whatever encoding the command line had, and a
// line feed would break the note's one line.
encoding::Cp1252String Quoted(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < kShownLength; ++i) {
    const char c = text[i];
    shown += c >= 0x20 && c <= 0x7E ? c : '?';
  }
  encoding::Cp1252String quoted = "„"_cp1252 + encoding::Cp1252View::FromBytes(shown);
  if (text.size() > kShownLength) quoted += "…"_cp1252;
  return std::move(quoted) + "“"_cp1252;
}

// A whole number with its digits grouped in threes by non-breaking spaces: "2 147 483".
encoding::Cp1252String Grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  encoding::Cp1252String grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += " "_cp1252;
    grouped += encoding::Cp1252View::FromBytes(std::string_view(digits).substr(i, 1));
  }
  return grouped;
}

// A positive run length in ms as seconds, with a decimal comma where it is not whole (a
// run length wrapped from a huge number of seconds).
encoding::Cp1252String Seconds(std::int32_t runDurationMs) {
  const auto ms = static_cast<std::uint64_t>(runDurationMs);
  encoding::Cp1252String text = Grouped(ms / 1000);
  if (const std::uint64_t rest = ms % 1000; rest != 0) {
    // Three digits with their leading zeros, less the trailing ones.
    std::string fraction = std::to_string(1000 + rest).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += ","_cp1252 + encoding::Cp1252View::FromBytes(fraction);
  }
  return std::move(text) + (ms == 1000 ? " Sekunde"_cp1252 : " Sekunden"_cp1252);
}

encoding::Cp1252String Runs(std::int32_t runDurationMs) {
  if (runDurationMs <= 0) return "Läufe von genau einem Bild"_cp1252;
  return "Läufe von "_cp1252 + Seconds(runDurationMs);
}

// What the reading did to the argument, as predicates of "Das erste Argument ...".
std::vector<encoding::Cp1252String> Reasons(const bench::LenientReading& reading,
                                            std::string_view text) {
  std::vector<encoding::Cp1252String> reasons;
  if (!reading.hasDigits) {
    reasons.emplace_back("enthält keine Zahl"_cp1252);
    return reasons;
  }
  if (reading.base == 16) reasons.emplace_back("ist hexadezimal geschrieben"_cp1252);
  if (reading.base == 2) reasons.emplace_back("ist binär geschrieben"_cp1252);
  if (reading.end < text.size()) {
    reasons.push_back("wird nur bis "_cp1252 + Quoted(text.substr(0, reading.end)) +
                      " gelesen (ohne "_cp1252 + Quoted(text.substr(reading.end)) + ")"_cp1252);
  }
  if (reading.negative && reading.magnitude > 0) reasons.emplace_back("ist negativ"_cp1252);
  if (reading.magnitude > bench::kLongestRunSeconds) {
    reasons.push_back("liegt jenseits der längsten möglichen Laufzeit von "_cp1252 +
                      Grouped(bench::kLongestRunSeconds) +
                      " Sekunden (knapp 25 Tagen)"_cp1252);
  }
  return reasons;
}

}  // namespace

encoding::Cp1252String RunLengthNote(std::string_view argument,
                                     const bench::LenientReading& reading,
                                     std::int32_t runDurationMs,
                                     encoding::Cp1252View optionAdvice) {
  if (argument.empty()) {
    return "Das erste Argument ist leer und ergibt "_cp1252 + Runs(runDurationMs) +
           ", wie ohne Angabe."_cp1252;
  }
  if (IsPlain(reading, argument)) return {};

  encoding::Cp1252String note = "Das erste Argument "_cp1252 + Quoted(argument) + " "_cp1252;
  const std::vector<encoding::Cp1252String> reasons = Reasons(reading, argument);
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    note += reasons[i];
    note += i + 1 < reasons.size() ? ", "_cp1252 : " und "_cp1252;
  }
  note += "ergibt "_cp1252 + Runs(runDurationMs) + "."_cp1252;
  if (LooksLikeOption(argument) && !optionAdvice.empty()) note += " "_cp1252 + optionAdvice;
  return note;
}

}  // namespace app
