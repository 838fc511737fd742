#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "seams/graphics_device.h"
#include "seams/program_copies.h"
#include "bench/run_loop.h"
#include "bench/run_statistics.h"
#include "encoding/cp1252_text.h"

namespace bench {

// The notes a finished run can get on stderr: each is one line of complete German
// sentences naming the run, without the program's name in front.
// A run whose figure is that of 512 x 512 shown frames drawn right gets none.

// How far a read-back picture is from the one the scene must give.
struct PictureCheck {
  std::int64_t pixels = 0;       // pixels compared
  std::int64_t wrongPixels = 0;  // pixels off by more than 1 in a colour channel
  int largestDeviation = 0;      // the largest difference in one channel, 0..255
};

// The scene's picture: pixel (i, j) of a 512 x 512 quad over a texture twice its size is
// the mean of texels 2i..2i+1 by 2j..2j+1, rounded to nearest; outside the quad the
// surface is black. `texels` are 0xAARRGGBB, `textureWidth` per row; `pixels` is the
// width x height read-back, rows from the top. Alpha is not compared.
PictureCheck CheckPicture(std::span<const std::uint32_t> pixels, int width, int height,
                          std::span<const std::uint32_t> texels, int textureWidth);

// When the figure is the display's rate, the rate's divisor (1, 2 or 3) it lies within
// 1 % of; 0 when it is not, the rate is unknown (0 or less) or the run was unsteady (spread
// 2 % of the figure or more).
int DisplayRateDivisor(float averageFps, float fpsDeviation, double refreshHz);

encoding::Cp1252String HiddenRunNote(std::int32_t runNumber, std::int32_t hiddenMs);
encoding::Cp1252String SmallSurfaceNote(std::int32_t runNumber, int width, int height);
encoding::Cp1252String WrongPictureNote(std::int32_t runNumber, const PictureCheck& check);
// `vsyncAdvice` is the device's sentence on switching vertical synchronisation off.
encoding::Cp1252String DisplayRateNote(std::int32_t runNumber, double refreshHz, int divisor,
                                       encoding::Cp1252View vsyncAdvice);
// `compositor`: its name in UTF-8, as the window system gives it.
encoding::Cp1252String CompositorNote(std::int32_t runNumber, const std::string& compositor);
// A run of exactly one block: its spread is that of one block time, 0 whatever the run was.
encoding::Cp1252String OneBlockNote(std::int32_t runNumber, float fpsDeviation);
// A run shorter than one block: it has no figure, only NaN.
encoding::Cp1252String TooFewFramesNote(std::int32_t runNumber, std::int32_t frameCount);
// Another copy of the program ran at some time during the run.
encoding::Cp1252String OtherCopyNote(std::int32_t runNumber);
// The millisecond clock stepped by `stepMs`, longer than a frame took on average
// (`meanFrameMs`): the spread `fpsDeviation` is the clock's; `fineFpsDeviation` is the spread
// of the same blocks by the fine clock.
encoding::Cp1252String CoarseClockNote(std::int32_t runNumber, std::int32_t stepMs,
                                       float meanFrameMs, float fpsDeviation,
                                       float fineFpsDeviation);

// The picture note for the frame the device shows now, or empty when it is the scene's
// picture (or cannot be read back). Reads the frame back: never inside the timed frames.
encoding::Cp1252String CheckedPictureNote(seams::GraphicsDevice& device, std::int32_t runNumber,
                                          int width, int height);

// What the program knows of a run besides its figures.
struct RunCircumstances {
  int surfaceWidth = 512;
  int surfaceHeight = 512;
  std::string compositorAtStart;  // the compositing manager seen before the first frame
  bool otherCopyAtStart = false;  // another copy of the program ran before the first frame
  std::uint64_t copiesStartedAtStart = 0;  // ProgramCopies::CopiesStarted then
  std::int32_t clockStepMs = 0;  // how far the millisecond clock moves (MeasureClockStepMs)
};

// Asks what FinishedRunNotes compares with, just before a run's first frame: the compositing
// manager running then, and the other copies of the program. A compositing manager that
// started and ended before (in the results dialog) is forgotten: it was not the run's.
void NoteRunStart(seams::GraphicsDevice& device, seams::ProgramCopies& copies,
                  RunCircumstances& circumstances);

// The notes on the run just finished that can be told without drawing, in the order they are
// printed. Asks the device for the compositing manager now and one that started during the
// run, the refresh rate and the last frame; asks `copies` whether another copy runs now or
// started during the run.
std::vector<encoding::Cp1252String> FinishedRunNotes(seams::GraphicsDevice& device,
                                          seams::ProgramCopies& copies, const RunState& state,
                                          const RunResults& results,
                                          const RunCircumstances& circumstances);

// Every note for the run just finished: FinishedRunNotes, then the count of one more frame's
// work (CheckedWorkNote), which comes last because the picture check reads back the run's
// own last frame. An undisturbed run gets none.
std::vector<encoding::Cp1252String> RunNotes(TestScene& scene, seams::ProgramCopies& copies,
                                  const RunState& state, const RunResults& results,
                                  const RunCircumstances& circumstances);

// Puts the notes of the run just finished in front of NotesText, one paragraph each, with an
// empty line between two notes. No notes leave it as it is.
void RecordRunNotes(const std::vector<encoding::Cp1252String>& notes, RunResults& results);

}  // namespace bench
