#include "app/run_length_note.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bench/run_duration.h"
#include "encoding/message_line.h"

namespace app {
namespace {

// The longest run whose milliseconds fit into the signed 32-bit run length.
constexpr std::uint64_t kLongestSeconds = 2147483;
// Octets of the argument shown in the note; a longer one is cut short with "...".
constexpr std::size_t kShownLength = 40;

bool IsPlain(const bench::LenientReading& reading, std::string_view text) {
  return reading.hasDigits && reading.end == text.size() && !reading.negative &&
         reading.base == 10 && reading.magnitude >= 1 && reading.magnitude <= kLongestSeconds;
}

// A command-line option rather than a number: "-platform", "--"; not "-1" or "- 7".
bool LooksLikeOption(std::string_view text) {
  return text.size() >= 2 && text[0] == '-' && text[1] != ' ' && text[1] != '\t' &&
         !(text[1] >= '0' && text[1] <= '9');
}

// The argument as the note shows it: printable ASCII, within quotes, at most kShownLength
// octets. Other octets become "?": they are in whatever encoding the command line had, and a
// line feed would break the note's one line.
std::string Quoted(std::string_view text) {
  std::string shown = "\x84";
  for (std::size_t i = 0; i < text.size() && i < kShownLength; ++i) {
    const char c = text[i];
    shown += c >= 0x20 && c <= 0x7E ? c : '?';
  }
  if (text.size() > kShownLength) shown += "...";
  return shown + "\x93";
}

// A positive run length in ms as seconds, with a decimal comma where it is not whole (a
// run length wrapped from a huge number of seconds).
std::string Seconds(std::int32_t runDurationMs) {
  const auto ms = static_cast<std::uint64_t>(runDurationMs);
  std::string text = std::to_string(ms / 1000);
  if (const std::uint64_t rest = ms % 1000; rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);  // three digits, leading zeros kept
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "," + fraction;
  }
  return text + (ms == 1000 ? " Sekunde" : " Sekunden");
}

std::string Runs(std::int32_t runDurationMs) {
  if (runDurationMs <= 0) return "L\xE4ufe von genau einem Bild";
  return "L\xE4ufe von " + Seconds(runDurationMs);
}

// What the reading did to the argument, as predicates of "Das erste Argument ...".
std::vector<std::string> Reasons(const bench::LenientReading& reading, std::string_view text) {
  std::vector<std::string> reasons;
  if (!reading.hasDigits) {
    reasons.push_back("enth\xE4lt keine Zahl");
    return reasons;
  }
  if (reading.base == 16) reasons.push_back("ist hexadezimal geschrieben");
  if (reading.base == 2) reasons.push_back("ist bin\xE4r geschrieben");
  if (reading.end < text.size()) {
    reasons.push_back("wird nur bis " + Quoted(text.substr(0, reading.end)) +
                      " gelesen (ohne " + Quoted(text.substr(reading.end)) + ")");
  }
  if (reading.negative && reading.magnitude > 0) reasons.push_back("ist negativ");
  if (reading.magnitude > kLongestSeconds) {
    reasons.push_back("liegt jenseits der l\xE4ngsten m\xF6glichen Laufzeit von " +
                      std::to_string(kLongestSeconds) + " Sekunden (knapp 25 Tage)");
  }
  return reasons;
}

}  // namespace

std::string RunLengthNote(const char* firstArgument, std::string_view optionAdvice) {
  if (firstArgument == nullptr) return {};
  const std::string_view text = firstArgument;
  const std::int32_t durationMs = bench::ReadRunDuration(firstArgument);
  if (text.empty()) {
    return "Das erste Argument ist leer und ergibt " + Runs(durationMs) +
           ", wie ohne Angabe.";
  }
  const bench::LenientReading reading = bench::ScanLenientInteger(text, kLongestSeconds + 1);
  if (IsPlain(reading, text)) return {};

  std::string note = "Das erste Argument " + Quoted(text) + " ";
  const std::vector<std::string> reasons = Reasons(reading, text);
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    note += reasons[i] + (i + 1 < reasons.size() ? ", " : " und ");
  }
  note.append("ergibt ").append(Runs(durationMs)).append(".");
  if (LooksLikeOption(text) && !optionAdvice.empty()) note.append(" ").append(optionAdvice);
  return note;
}

void SayRunLengthNote(std::ostream& err, const char* firstArgument,
                      std::string_view optionAdvice) {
  const std::string note = RunLengthNote(firstArgument, optionAdvice);
  if (note.empty()) return;
  encoding::WriteMessageLine(err, encoding::Cp1252View::FromBytes(note));
}

}  // namespace app
