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

using namespace encoding::literals;

namespace {

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFFu); }

encoding::Cp1252String Run(std::int32_t runNumber) {
  return "Lauf "_cp1252 + NumberText(runNumber);
}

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

encoding::Cp1252String HiddenRunNote(std::int32_t runNumber, std::int32_t hiddenMs) {
  return "In "_cp1252 + Run(runNumber) + " war das Benchmark-Fenster "_cp1252 +
         DecimalCommaText(static_cast<float>(hiddenMs) / 1000.0f) +
         " s lang nicht zu sehen (minimiert, verdeckt, außerhalb des Bildschirms oder auf "
         "einer anderen Arbeitsfläche). Der Messwert ist mit ungestörten Läufen weniger gut "
         "vergleichbar."_cp1252;
}

encoding::Cp1252String SmallSurfaceNote(std::int32_t runNumber, int width, int height) {
  return "In "_cp1252 + Run(runNumber) + " war die Zeichenfläche nur "_cp1252 +
         NumberText(width) + " × "_cp1252 + NumberText(height) +
         " Pixel groß statt 512 × 512, weil das Benchmark-Fenster nicht ganz auf den "
         "Bildschirm passte (kleiner Bildschirm oder großer Skalierungsfaktor). Jedes Bild "
         "erforderte weniger Arbeit, der Messwert ist mit Läufen auf 512 × 512 nicht "
         "vergleichbar."_cp1252;
}

encoding::Cp1252String WrongPictureNote(std::int32_t runNumber, const PictureCheck& check) {
  const float share = check.pixels > 0 ? static_cast<float>(check.wrongPixels) * 100.0f /
                                             static_cast<float>(check.pixels)
                                       : 0.0f;
  return "In "_cp1252 + Run(runNumber) +
         " hat der Treiber ein anderes Bild gezeichnet, als die Testszene verlangt ("_cp1252 +
         DecimalCommaText(share) + " % der Pixel weichen ab, um bis zu "_cp1252 +
         NumberText(check.largestDeviation) +
         " von 255 Stufen). Der Messwert gilt damit für andere Arbeit und ist mit anderen "
         "Grafikkarten nicht vergleichbar."_cp1252;
}

encoding::Cp1252String DisplayRateNote(std::int32_t runNumber, double refreshHz, int divisor,
                                       encoding::Cp1252View vsyncAdvice) {
  const encoding::Cp1252View part = divisor == 2   ? "der Hälfte der"_cp1252
                                    : divisor == 3 ? "einem Drittel der"_cp1252
                                                   : "der"_cp1252;
  return "In "_cp1252 + Run(runNumber) + " lag der Messwert bei "_cp1252 + part +
         " Bildwiederholrate ("_cp1252 + DecimalCommaText(static_cast<float>(refreshHz)) +
         " Hz) des Bildschirms, auf dem das Benchmark-Fenster steht. Die Darstellung wartet "
         "offenbar auf den Bildschirm, obwohl das Programm das nicht verlangt, und der Messwert "
         "ist dessen Rate, nicht die der Grafikkarte. "_cp1252 +
         vsyncAdvice;
}

encoding::Cp1252String CompositorNote(std::int32_t runNumber,
                                      const std::string& compositor) {
  return "In "_cp1252 + Run(runNumber) + " lief ein Compositing-Manager ("_cp1252 +
         encoding::Utf8ToCp1252(compositor) +
         "), der jedes Bild des Benchmark-Fensters noch einmal kopierte. Der Messwert ist mit "
         "Läufen ohne ihn weniger gut vergleichbar. Schalten Sie das Compositing für die "
         "Messung ab."_cp1252;
}

encoding::Cp1252String OneBlockNote(std::int32_t runNumber, float fpsDeviation) {
  return "In "_cp1252 + Run(runNumber) + " wurde nur ein Block von "_cp1252 +
         NumberText(kFramesPerSample) + " Bildern gemessen, die Streuung (± "_cp1252 +
         DecimalCommaText(fpsDeviation) +
         ") beruht also auf einer einzigen Blockzeit und sagt nichts darüber, wie gleichmäßig "
         "der Lauf war. Erst ein längerer Lauf mit mehreren Blöcken ergibt eine "
         "aussagekräftige Streuung."_cp1252;
}

encoding::Cp1252String TooFewFramesNote(std::int32_t runNumber, std::int32_t frameCount) {
  const encoding::Cp1252String drawn =
      frameCount == 1 ? encoding::Cp1252String("wurde nur 1 Bild"_cp1252)
                      : "wurden nur "_cp1252 + NumberText(frameCount) + " Bilder"_cp1252;
  return "In "_cp1252 + Run(runNumber) + " "_cp1252 + drawn +
         " gezeichnet, weniger als ein Block von "_cp1252 + NumberText(kFramesPerSample) +
         " Bildern, daher hat der Lauf keinen Messwert (NaN). Ein längerer Lauf ergibt einen "
         "Messwert."_cp1252;
}

encoding::Cp1252String OtherCopyNote(std::int32_t runNumber) {
  return "In "_cp1252 + Run(runNumber) +
         " lief der Grafikkarten-Benchmark zugleich noch ein weiteres Mal und beide können "
         "sich die Grafikkarte geteilt haben. Der Messwert ist mit ungestörten Läufen nicht "
         "vergleichbar. Beenden Sie den anderen Benchmark und wiederholen Sie die "
         "Messung."_cp1252;
}

encoding::Cp1252String CoarseClockNote(std::int32_t runNumber, std::int32_t stepMs,
                                       float meanFrameMs, float fpsDeviation,
                                       float fineFpsDeviation) {
  return "In "_cp1252 + Run(runNumber) + " ging die Millisekundenuhr in Schritten von "_cp1252 +
         NumberText(stepMs) + " ms, länger als ein Bild im Mittel dauerte ("_cp1252 +
         DecimalCommaText(meanFrameMs) + " ms). Die Streuung (± "_cp1252 +
         DecimalCommaText(fpsDeviation) +
         ") gibt daher die Uhr an, nicht die Grafikkarte. Mit der feinen Uhr des Systems über "
         "dieselben Blöcke gemessen beträgt sie ± "_cp1252 +
         DecimalCommaText(fineFpsDeviation) + "."_cp1252;
}

void NoteRunStart(seams::GraphicsDevice& device, seams::ProgramCopies& copies,
                  RunCircumstances& circumstances) {
  circumstances.compositorAtStart = device.Compositor();
  device.CompositorStartedMeanwhile();
  circumstances.otherCopyAtStart = copies.OtherCopyRunning();
  circumstances.copiesStartedAtStart = copies.CopiesStarted();
}

encoding::Cp1252String CheckedPictureNote(seams::GraphicsDevice& device, std::int32_t runNumber,
                                          int width, int height) {
  const std::vector<std::uint32_t> frame = device.ReadPresentedFrame();
  const std::span<const std::uint32_t> texels = device.LockTexture(kNoiseTexture);
  if (frame.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
      texels.size() != static_cast<std::size_t>(kNoiseTextureSize) * kNoiseTextureSize) {
    return {};
  }
  const PictureCheck check = CheckPicture(frame, width, height, texels, kNoiseTextureSize);
  return check.wrongPixels > 0 ? WrongPictureNote(runNumber, check) : encoding::Cp1252String();
}

std::vector<encoding::Cp1252String> FinishedRunNotes(seams::GraphicsDevice& device,
                                                     seams::ProgramCopies& copies,
                                                     const RunState& state,
                                                     const RunResults& results,
                                                     const RunCircumstances& circumstances) {
  std::vector<encoding::Cp1252String> notes;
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
  encoding::Cp1252String picture = CheckedPictureNote(device, run, circumstances.surfaceWidth,
                                           circumstances.surfaceHeight);
  if (!picture.empty()) notes.push_back(std::move(picture));
  return notes;
}

std::vector<encoding::Cp1252String> RunNotes(TestScene& scene, seams::ProgramCopies& copies,
                                             const RunState& state, const RunResults& results,
                                             const RunCircumstances& circumstances) {
  std::vector<encoding::Cp1252String> notes =
      FinishedRunNotes(scene.Device, copies, state, results, circumstances);
  encoding::Cp1252String work = CheckedWorkNote(scene, state.RunNumber, circumstances.surfaceWidth,
                                     circumstances.surfaceHeight);
  if (!work.empty()) notes.push_back(std::move(work));
  return notes;
}

void RecordRunNotes(const std::vector<encoding::Cp1252String>& notes, RunResults& results) {
  encoding::Cp1252String run;
  for (const encoding::Cp1252String& note : notes) {
    if (!run.empty()) run += "\n\n"_cp1252;
    run += note;
  }
  if (run.empty()) return;
  if (!results.NotesText.empty()) run += "\n\n"_cp1252;
  results.NotesText = std::move(run) + results.NotesText;
}

}  // namespace bench
