#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "encoding/cp1252_text.h"

namespace bench {

// Every figure is 32-bit float arithmetic, each operation rounded to a float in the order
// written, with IEEE rules for zero divisors (x / 0 is infinite, 0 / 0 is NaN).

// Arithmetic mean, summed from first to last; an empty list gives NaN.
float MeanOfSamples(std::span<const float> samples);

// Population standard deviation (divided by the count, not by one less); empty gives NaN.
float StdDevOfSamples(std::span<const float> samples);

// Two decimals, rounded from the float's exact value, with a decimal comma; no grouping,
// no exponent, no plus sign. Negative zero is written as 0,00; infinities and NaN as
// "+Infinity", "-Infinity" and "NaN". Independent of the process locale.
std::string FormatDecimalComma(float value);

// FormatDecimalComma as text for the result lines and notes (ASCII, hence code page 1252 too).
encoding::Cp1252String DecimalCommaText(float value);

// A whole number as text for the result lines and notes.
template <std::integral Number>
encoding::Cp1252String NumberText(Number value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return encoding::Cp1252View::FromBytes({digits, static_cast<std::size_t>(end - digits)});
}

// The figures of the last finished run, and every result line and note so far.
struct RunResults {
  float MeanFrameMs = 0.0f;    // ms per frame, mean of the block means
  float StdDevFrameMs = 0.0f;  // ms, spread of the block means
  float AverageFps = 0.0f;     // 1000 / MeanFrameMs
  float FpsDeviation = 0.0f;   // the spread in frames per second
  // One line per finished run, newest first, separated by single LFs, none at the end.
  encoding::Cp1252String ResultsText;
  // The notes on every finished run that has some, newest run first: one paragraph a note,
  // an empty line between two.
  encoding::Cp1252String NotesText;
};

// " Lauf <run> : <fps> ( ± <spread> )".
encoding::Cp1252String ResultLine(std::int32_t runNumber, float averageFps, float fpsDeviation);

// Turns the samples of a finished run into its figures and puts the run's line in front
// of ResultsText. Returns that line.
encoding::Cp1252String RecordRunResult(const std::vector<float>& frameSamples,
                                       std::int32_t runNumber, RunResults& results);

}  // namespace bench
