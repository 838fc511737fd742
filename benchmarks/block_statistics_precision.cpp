// block_statistics_precision: how far the program's result line, made in 32-bit floats
// (bench::RecordRunResult), lies from the same figures computed in double, over runs of many
// thousands of blocks of 20 frames.
//
// Each run is made as the program makes it: blocks of 20 frames of a known length
// (20 * 1000 / fps ms, each varied at random by up to +-jitter, from a fixed seed), a
// millisecond clock that reads the whole milliseconds passed, and per block a sample of
// (clock at its end - clock at the end of the block before) / 20 in float. The program's
// line comes from those samples; the reference takes the same block times as exact k / 20
// and sums, divides and takes roots in double.
//
//   block_statistics_precision              the named runs, then sweeps over frame rates
//
// stdout: one row per run (blocks, the figure and spread as the line prints them, the double
// values, their differences), then for each sweep how many rates print a different figure or
// spread in their two decimals, and the largest differences. Nothing here passes or fails.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/run_loop.h"
#include "bench/run_statistics.h"

namespace {

struct Run {
  std::vector<float> samples;       // as FrameSamples holds them
  std::vector<std::int32_t> blockMs;  // the same blocks, whole milliseconds
};

// `seconds` of frames at `fps`, complete blocks only, as the program counts them; each
// block's length varied by up to +-jitter (a share).
Run MakeRun(double fps, double seconds, double jitter, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> vary(-jitter, jitter);
  const double blockLengthMs = 1000.0 / fps * bench::kFramesPerSample;
  double nowMs = 12345.678;  // the clock's reading at the start: any origin
  const double endMs = nowMs + seconds * 1000.0;
  auto lastSampleMs = static_cast<std::uint32_t>(nowMs);
  Run run;
  for (;;) {
    nowMs += blockLengthMs * (1.0 + vary(random));
    if (nowMs > endMs) break;
    const auto readMs = static_cast<std::uint32_t>(nowMs);
    const auto blockMs = static_cast<std::int32_t>(readMs - lastSampleMs);
    lastSampleMs = readMs;
    run.blockMs.push_back(blockMs);
    run.samples.push_back(static_cast<float>(blockMs) /
                          static_cast<float>(bench::kFramesPerSample));
  }
  return run;
}

struct Figures {
  double fps = 0.0;
  double deviation = 0.0;
};

// The line's figures in double: block means as exact k / 20, population spread.
Figures InDouble(const std::vector<std::int32_t>& blockMs) {
  const auto n = static_cast<double>(blockMs.size());
  double sum = 0.0;
  for (const std::int32_t ms : blockMs) sum += ms / 20.0;
  const double mean = sum / n;
  double squares = 0.0;
  for (const std::int32_t ms : blockMs) squares += (ms / 20.0 - mean) * (ms / 20.0 - mean);
  const double spread = std::sqrt(squares / n);
  const double fps = 1000.0 / mean;
  return {fps, fps * spread / mean};
}

std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  for (char* c = text; *c != '\0'; ++c) {
    if (*c == '.') *c = ',';
  }
  return text;
}

struct Comparison {
  std::size_t blocks = 0;
  float fps = 0.0f;
  float deviation = 0.0f;
  Figures exact;
  bool figureDiffers = false;  // in the two printed decimals
  bool spreadDiffers = false;
};

Comparison Compare(const Run& run) {
  bench::RunResults results;
  bench::RecordRunResult(run.samples, 1, results);
  Comparison c;
  c.blocks = run.samples.size();
  c.fps = results.AverageFps;
  c.deviation = results.FpsDeviation;
  c.exact = InDouble(run.blockMs);
  c.figureDiffers = bench::FormatDecimalComma(c.fps) != TwoDecimals(c.exact.fps);
  c.spreadDiffers = bench::FormatDecimalComma(c.deviation) != TwoDecimals(c.exact.deviation);
  return c;
}

void PrintRow(const char* name, const Comparison& c) {
  std::printf("%-28s %7zu  %10s %12.4f %+9.4f %s   %7s %9.4f %+9.4f %s\n", name, c.blocks,
              bench::FormatDecimalComma(c.fps).c_str(), c.exact.fps, c.fps - c.exact.fps,
              c.figureDiffers ? "DIFFERS" : "same   ",
              bench::FormatDecimalComma(c.deviation).c_str(),
              c.exact.deviation, c.deviation - c.exact.deviation,
              c.spreadDiffers ? "DIFFERS" : "same");
}

struct NamedRun {
  const char* name;
  double fps;
  double seconds;
  double jitter;
};

// Rates from `from` to `to` in steps of `step`, each run `seconds` long.
void Sweep(double from, double to, double step, double seconds, double jitter) {
  int rates = 0;
  int figures = 0;
  int spreads = 0;
  double worstFps = 0.0;
  double worstFpsAt = 0.0;
  double worstRelative = 0.0;
  double worstDeviation = 0.0;
  std::size_t blocksFrom = 0;
  std::size_t blocksTo = 0;
  for (double fps = from; fps <= to; fps += step) {
    const Comparison c = Compare(MakeRun(fps, seconds, jitter, static_cast<std::uint64_t>(fps)));
    if (rates++ == 0) blocksFrom = c.blocks;
    blocksTo = c.blocks;
    figures += c.figureDiffers;
    spreads += c.spreadDiffers;
    const double error = std::fabs(c.fps - c.exact.fps);
    if (error > worstFps) {
      worstFps = error;
      worstFpsAt = fps;
      worstRelative = error / c.exact.fps;
    }
    worstDeviation = std::fmax(worstDeviation, std::fabs(c.deviation - c.exact.deviation));
  }
  std::printf("sweep %.0f..%.0f fps step %.0f, %.0f s, jitter %.0f %% (%zu..%zu blocks): "
              "%d rates; printed figure differs in %d, spread in %d; largest figure error "
              "%.4f fps (%.2g relative, at %.0f fps), largest spread error %.4f\n",
              from, to, step, seconds, jitter * 100.0, blocksFrom, blocksTo, rates, figures,
              spreads, worstFps, worstRelative, worstFpsAt, worstDeviation);
}

}  // namespace

int main() {
  static constexpr NamedRun kRuns[] = {
      {"2000 fps, 60 s", 2000.0, 60.0, 0.2},
      {"2000 fps, 600 s", 2000.0, 600.0, 0.2},
      {"2222 fps, 600 s, steady", 2222.0, 600.0, 0.0},
      {"5000 fps, 120 s", 5000.0, 120.0, 0.2},
      {"10000 fps, 60 s", 10000.0, 60.0, 0.2},
      {"20000 fps, 60 s", 20000.0, 60.0, 0.2},
      {"3000 fps, 3600 s", 3000.0, 3600.0, 0.2},
      {"60 fps, 3600 s", 60.0, 3600.0, 0.2},
  };
  std::printf("%-28s %7s  %10s %12s %9s %7s   %7s %9s %9s\n", "run", "blocks", "line fps",
              "double", "float-dbl", "2 dec.", "line +-", "double", "float-dbl");
  for (const NamedRun& named : kRuns) {
    PrintRow(named.name, Compare(MakeRun(named.fps, named.seconds, named.jitter, 1)));
  }
  Sweep(1000.0, 20000.0, 3.0, 60.0, 0.2);
  Sweep(1000.0, 20000.0, 7.0, 600.0, 0.2);
  return 0;
}
