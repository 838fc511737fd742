#include "bench/run_notes.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "bench/clock_step.h"
#include "bench/object_numbers.h"
#include "bench/run_statistics.h"
#include "bench/test_scene.h"
#include "bench/work_count.h"

namespace bench {
namespace {

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFFu); }

std::string Run(std::int32_t runNumber) { return "Lauf " + std::to_string(runNumber); }

// The spread in frames per second of the blocks as the fine clock timed them, worked out as
// the result line's is.
float FineFpsDeviation(const RunState& state) {
  RunResults fine;
  RecordRunResult(state.FineFrameSamples, state.RunNumber, fine);
  return fine.FpsDeviation;
}

}  // namespace

PictureCheck CheckPicture(std::span<const std::uint32_t> pixels, int width, int height,
                          std::span<const std::uint32_t> texels, int textureWidth) {
  PictureCheck check;
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return check;
  }
  const int textureHeight = textureWidth > 0 ? static_cast<int>(texels.size()) / textureWidth : 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const std::uint32_t got = pixels[static_cast<std::size_t>(j) * width + i];
      const bool onQuad = i < kQuadSize && j < kQuadSize && 2 * i + 1 < textureWidth &&
                          2 * j + 1 < textureHeight;
      int worst = 0;
      for (const int shift : {0, 8, 16}) {
        int want = 0;
        if (onQuad) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              sum += Channel(texels[static_cast<std::size_t>(2 * j + dy) * textureWidth +
                                    static_cast<std::size_t>(2 * i + dx)],
                             shift);
            }
          }
          want = (sum + 2) / 4;
        }
        const int deviation = std::abs(Channel(got, shift) - want);
        if (deviation > worst) worst = deviation;
      }
      ++check.pixels;
      if (worst > 1) ++check.wrongPixels;
      if (worst > check.largestDeviation) check.largestDeviation = worst;
    }
  }
  return check;
}

int DisplayRateDivisor(float averageFps, float fpsDeviation, double refreshHz) {
  if (!(refreshHz > 0.0) || !std::isfinite(averageFps) || !(averageFps > 0.0f) ||
      !std::isfinite(fpsDeviation)) {
    return 0;
  }
  if (!(static_cast<double>(fpsDeviation) < 0.02 * static_cast<double>(averageFps))) return 0;
  for (int divisor = 1; divisor <= 3; ++divisor) {
    const double rate = refreshHz / divisor;
    if (std::fabs(static_cast<double>(averageFps) - rate) <= 0.01 * rate) return divisor;
  }
  return 0;
}

std::string HiddenRunNote(std::int32_t runNumber, std::int32_t hiddenMs) {
  return "In " + Run(runNumber) + " war das Benchmark-Fenster " +
         FormatDecimalComma(static_cast<float>(hiddenMs) / 1000.0f) +
         " s lang nicht zu sehen (minimiert, verdeckt, au\xDF" "erhalb des Bildschirms oder auf "
         "einer anderen Arbeitsfl\xE4" "che). Der Messwert ist mit ungest\xF6rten L\xE4" "ufen "
         "weniger gut vergleichbar.";
}

std::string SmallSurfaceNote(std::int32_t runNumber, int width, int height) {
  return "In " + Run(runNumber) + " war die Zeichenfl\xE4" "che nur " + std::to_string(width) +
         " \xD7 " + std::to_string(height) +
         " Pixel gro\xDF statt 512 \xD7 512, weil das Benchmark-Fenster nicht ganz auf den "
         "Bildschirm passte (kleiner Bildschirm oder gro\xDF" "er Skalierungsfaktor). Jedes Bild "
         "erforderte weniger Arbeit, der Messwert ist mit L\xE4" "ufen auf 512 \xD7 512 nicht "
         "vergleichbar.";
}

std::string WrongPictureNote(std::int32_t runNumber, const PictureCheck& check) {
  const float share = check.pixels > 0 ? static_cast<float>(check.wrongPixels) * 100.0f /
                                             static_cast<float>(check.pixels)
                                       : 0.0f;
  return "In " + Run(runNumber) + " hat der Treiber ein anderes Bild gezeichnet, als die "
         "Testszene verlangt (" + FormatDecimalComma(share) +
         " % der Pixel weichen ab, um bis zu " + std::to_string(check.largestDeviation) +
         " von 255 Stufen). Der Messwert gilt damit f\xFCr andere Arbeit und ist mit anderen "
         "Grafikkarten nicht vergleichbar.";
}

std::string DisplayRateNote(std::int32_t runNumber, double refreshHz, int divisor,
                            std::string_view vsyncAdvice) {
  const std::string rate = FormatDecimalComma(static_cast<float>(refreshHz)) + " Hz";
  const std::string which = divisor == 2   ? "der H\xE4lfte der Bildwiederholrate (" + rate + ")"
                            : divisor == 3 ? "einem Drittel der Bildwiederholrate (" + rate + ")"
                                           : "der Bildwiederholrate (" + rate + ")";
  return "In " + Run(runNumber) + " lag der Messwert bei " + which +
         " des Bildschirms, auf dem das Benchmark-Fenster steht. Die Darstellung wartet "
         "offenbar auf den Bildschirm, obwohl das Programm das nicht verlangt, und der Messwert "
         "ist dessen Rate, nicht die der Grafikkarte. " + std::string(vsyncAdvice);
}

std::string CompositorNote(std::int32_t runNumber, const std::string& compositor) {
  return "In " + Run(runNumber) + " lief ein Compositing-Manager (" + compositor +
         "), der jedes Bild des Benchmark-Fensters noch einmal kopierte. Der Messwert ist mit "
         "L\xE4ufen ohne ihn weniger gut vergleichbar. Schalten Sie das Compositing f\xFCr die "
         "Messung ab.";
}

std::string OneBlockNote(std::int32_t runNumber, float fpsDeviation) {
  return "In " + Run(runNumber) + " wurde nur ein Block von " +
         std::to_string(kFramesPerSample) + " Bildern gemessen, die Streuung (\xB1 " +
         FormatDecimalComma(fpsDeviation) + ") beruht also auf einer einzigen Blockzeit und "
         "sagt nichts dar\xFC" "ber, wie gleichm\xE4\xDF" "ig der Lauf war. Erst ein l\xE4" "ngerer "
         "Lauf mit mehreren Bl\xF6" "cken ergibt eine aussagekr\xE4" "ftige Streuung.";
}

std::string TooFewFramesNote(std::int32_t runNumber, std::int32_t frameCount) {
  const std::string drawn = frameCount == 1 ? "wurde nur 1 Bild"
                                            : "wurden nur " + std::to_string(frameCount) + " Bilder";
  return "In " + Run(runNumber) + " " + drawn + " gezeichnet, weniger als ein Block von " +
         std::to_string(kFramesPerSample) + " Bildern, daher hat der Lauf keinen Messwert (NaN). "
         "Ein l\xE4" "ngerer Lauf ergibt einen Messwert.";
}

std::string OtherCopyNote(std::int32_t runNumber) {
  return "In " + Run(runNumber) + " lief der Grafikkarten-Benchmark zugleich noch ein weiteres "
         "Mal, und beide k\xF6nnen sich die Grafikkarte geteilt haben. Der Messwert ist mit "
         "ungest\xF6rten L\xE4" "ufen nicht vergleichbar. Beenden Sie den anderen Benchmark und "
         "wiederholen Sie die Messung.";
}

std::string CoarseClockNote(std::int32_t runNumber, std::int32_t stepMs, float meanFrameMs,
                            float fpsDeviation, float fineFpsDeviation) {
  return "In " + Run(runNumber) + " ging die Millisekundenuhr in Schritten von " +
         std::to_string(stepMs) + " ms, l\xE4" "nger als ein Bild im Mittel dauerte (" +
         FormatDecimalComma(meanFrameMs) + " ms). Die Streuung (\xB1 " +
         FormatDecimalComma(fpsDeviation) + ") gibt daher die Uhr an, nicht die Grafikkarte. "
         "Mit der feinen Uhr des Systems \xFC" "ber dieselben Bl\xF6" "cke gemessen betr\xE4gt "
         "sie \xB1 " + FormatDecimalComma(fineFpsDeviation) + ".";
}

void NoteRunStart(seams::GraphicsDevice& device, seams::ProgramCopies& copies,
                  RunCircumstances& circumstances) {
  circumstances.compositorAtStart = device.Compositor();
  device.CompositorStartedMeanwhile();
  circumstances.otherCopyAtStart = copies.OtherCopyRunning();
  circumstances.copiesStartedAtStart = copies.CopiesStarted();
}

std::string CheckedPictureNote(seams::GraphicsDevice& device, std::int32_t runNumber, int width,
                               int height) {
  const std::vector<std::uint32_t> frame = device.ReadPresentedFrame();
  const std::span<const std::uint32_t> texels = device.LockTexture(kNoiseTexture);
  if (frame.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
      texels.size() != static_cast<std::size_t>(kNoiseTextureSize) * kNoiseTextureSize) {
    return {};
  }
  const PictureCheck check = CheckPicture(frame, width, height, texels, kNoiseTextureSize);
  return check.wrongPixels > 0 ? WrongPictureNote(runNumber, check) : std::string();
}

std::vector<std::string> FinishedRunNotes(seams::GraphicsDevice& device,
                                          seams::ProgramCopies& copies, const RunState& state,
                                          const RunResults& results,
                                          const RunCircumstances& circumstances) {
  std::vector<std::string> notes;
  const std::int32_t run = state.RunNumber;
  if (state.FrameSamples.empty()) notes.push_back(TooFewFramesNote(run, state.FrameCount));
  if (state.FrameSamples.size() == 1) notes.push_back(OneBlockNote(run, results.FpsDeviation));
  if (ClockTooCoarse(circumstances.clockStepMs, results.MeanFrameMs)) {
    notes.push_back(CoarseClockNote(run, circumstances.clockStepMs, results.MeanFrameMs,
                                    results.FpsDeviation, FineFpsDeviation(state)));
  }
  if (state.HiddenFrames > 0) notes.push_back(HiddenRunNote(run, state.HiddenMs));
  if (circumstances.surfaceWidth < kQuadSize || circumstances.surfaceHeight < kQuadSize) {
    notes.push_back(SmallSurfaceNote(run, circumstances.surfaceWidth, circumstances.surfaceHeight));
  }
  // Running now, else started in the middle of the run (perhaps gone again), else running
  // at its start.
  std::string compositor = device.Compositor();
  std::string started = device.CompositorStartedMeanwhile();
  if (compositor.empty()) compositor = std::move(started);
  if (compositor.empty()) compositor = circumstances.compositorAtStart;
  if (!compositor.empty()) notes.push_back(CompositorNote(run, compositor));
  // Running at the start, running now, or started in between (perhaps gone again).
  if (circumstances.otherCopyAtStart || copies.OtherCopyRunning() ||
      copies.CopiesStarted() != circumstances.copiesStartedAtStart) {
    notes.push_back(OtherCopyNote(run));
  }
  const double refreshHz = device.RefreshRateHz();
  if (const int divisor = DisplayRateDivisor(results.AverageFps, results.FpsDeviation, refreshHz)) {
    notes.push_back(DisplayRateNote(run, refreshHz, divisor, device.ApiTexts().vsyncAdvice));
  }
  std::string picture = CheckedPictureNote(device, run, circumstances.surfaceWidth,
                                           circumstances.surfaceHeight);
  if (!picture.empty()) notes.push_back(std::move(picture));
  return notes;
}

std::vector<std::string> RunNotes(TestScene& scene, seams::ProgramCopies& copies,
                                  const RunState& state, const RunResults& results,
                                  const RunCircumstances& circumstances) {
  std::vector<std::string> notes =
      FinishedRunNotes(scene.Device, copies, state, results, circumstances);
  std::string work = CheckedWorkNote(scene, state.RunNumber, circumstances.surfaceWidth,
                                     circumstances.surfaceHeight);
  if (!work.empty()) notes.push_back(std::move(work));
  return notes;
}

void RecordRunNotes(const std::vector<std::string>& notes, RunResults& results) {
  std::string run;
  for (const std::string& note : notes) {
    if (!run.empty()) run += "\n\n";
    run += note;
  }
  if (run.empty()) return;
  if (!results.NotesText.empty()) run += "\n\n";
  results.NotesText.insert(0, run);
}

}  // namespace bench
