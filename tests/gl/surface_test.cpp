// The real OpenGL surface on the X server: what one frame puts into the back buffer and
// onto the screen, clipping on a small surface, repainting after the window was hidden,
// and recovery from a lost context.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "bench/object_numbers.h"
#include "bench/run_notes.h"
#include "bench/test_scene.h"
#include "bench/work_count.h"
#include "gl/driver_stand_in.h"
#include "gl_device/gl_bench_device.h"
#include "qt_toolkit/qt_toolkit.h"
#include "support/qt_wait.h"

namespace {

using namespace encoding::literals;

using support::WaitUntil;

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Pixel (i, j) of a 512 x 512 quad over a 1024 x 1024 texture is the mean of texels
// 2i..2i+1 by 2j..2j+1 (bilinear sampling at the centre of each 2 x 2 block).
std::uint32_t ExpectedPixel(std::span<const std::uint32_t> texels, int i, int j) {
  std::uint32_t result = 0;
  for (const int shift : {0, 8, 16}) {
    int sum = 0;
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        sum += Channel(texels[static_cast<std::size_t>(2 * j + dy) * 1024 + 2 * i + dx], shift);
      }
    }
    result |= static_cast<std::uint32_t>((sum + 2) / 4) << shift;
  }
  return result;
}

// Counts pixels of a width x height picture (0x..RRGGBB, rows from the top) that differ from
// the CPU reference by more than 1 in any colour channel.
int CountMismatches(const std::vector<std::uint32_t>& pixels, int width, int height,
                    std::span<const std::uint32_t> texels) {
  int bad = 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const std::uint32_t got = pixels[static_cast<std::size_t>(j) * width + i];
      const std::uint32_t want = ExpectedPixel(texels, i, j);
      for (const int shift : {0, 8, 16}) {
        if (std::abs(Channel(got, shift) - Channel(want, shift)) > 1) {
          ++bad;
          break;
        }
      }
    }
  }
  return bad;
}

std::vector<std::uint32_t> GrabSurface(WId surface) {
  const QImage image = QGuiApplication::primaryScreen()
                           ->grabWindow(surface)
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    std::copy(line, line + image.width(),
              pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width());
  }
  return pixels;
}

struct SurfaceFixture : ::testing::Test {
  std::unique_ptr<qt_toolkit::QtToolkit> toolkit = std::make_unique<qt_toolkit::QtToolkit>();
  std::unique_ptr<gl_device::GlBenchDevice> device;
  std::unique_ptr<bench::TestScene> scene;
  int width = 0;
  int height = 0;

  void Open(int surfaceWidth, int surfaceHeight) {
    width = surfaceWidth;
    height = surfaceHeight;
    const int window = toolkit->OpenWindow(0, 512, 512, "GL-Test"_cp1252,
                                           seams::WindowStyle::Titled, seams::kNoOwner);
    device = std::make_unique<gl_device::GlBenchDevice>(*toolkit);
    driver_stand_in::ResetTexelUploads();
    ASSERT_TRUE(device->OpenSurface(window, 0, 0, width, height));
    scene = std::make_unique<bench::TestScene>(bench::TestScene{*device});
    bench::NoiseSource noise(2024);
    ASSERT_TRUE(bench::BuildTestScene(*scene, noise));
    QWindow* shown = toolkit->WindowWidget(window)->windowHandle();
    ASSERT_TRUE(WaitUntil([&] { return shown->isExposed(); }));
  }
  // Whether the window system shows the surface's own window.
  bool SurfaceExposed() {
    for (QWindow* shown : QGuiApplication::allWindows()) {
      if (shown->handle() != nullptr && shown->winId() == device->SurfaceWindowId()) {
        return shown->isExposed();
      }
    }
    return false;
  }
  // Waits until the window shows the reference picture; the number of pixels that differ.
  int ShownMismatches() {
    const auto mismatches = [&] {
      return CountMismatches(GrabSurface(device->SurfaceWindowId()), width, height, Texels());
    };
    WaitUntil([&] { return mismatches() == 0; });
    return mismatches();
  }
  std::span<const std::uint32_t> Texels() { return device->LockTexture(bench::kNoiseTexture); }
  void TearDown() override {
    driver_stand_in::SampleNearestForLinear(false);
    scene.reset();
    device.reset();
    toolkit.reset();
  }
};

TEST_F(SurfaceFixture, OneFrameMatchesTheBilinearReferenceInBufferAndWindow) {
  Open(512, 512);
  const std::vector<std::uint32_t> before = device->ReadBackBuffer();
  EXPECT_EQ(std::count(before.begin(), before.end(), 0u),
            static_cast<std::ptrdiff_t>(before.size()))
      << "the back buffer is black until the first frame";
  bench::DrawTestFrame(*scene);
  const std::vector<std::uint32_t> back = device->ReadBackBuffer();
  for (const std::uint32_t pixel : back) ASSERT_EQ(pixel >> 24, 0xFFu) << "opaque";
  EXPECT_EQ(CountMismatches(back, width, height, Texels()), 0);

  ASSERT_EQ(GrabSurface(device->SurfaceWindowId()).size(), back.size());
  EXPECT_EQ(ShownMismatches(), 0);
}

// The check after a run, on what the driver really drew: the right picture passes, the
// same frame sampled with the nearest texel gets the note with the share of wrong pixels.
TEST_F(SurfaceFixture, PictureCheckNotesAFrameDrawnWithTheWrongFilter) {
  Open(512, 512);
  bench::DrawTestFrame(*scene);
  EXPECT_EQ(bench::CheckedPictureNote(*device, 1, width, height), ""_cp1252);

  driver_stand_in::SampleNearestForLinear(true);
  bench::DrawTestFrame(*scene);
  const bench::PictureCheck check = bench::CheckPicture(
      device->ReadPresentedFrame(), width, height, Texels(), bench::kNoiseTextureSize);
  EXPECT_GT(check.wrongPixels, check.pixels * 9 / 10) << "random texels: nearly every pixel";
  EXPECT_GT(check.largestDeviation, 100);
  const std::string note(bench::CheckedPictureNote(*device, 2, width, height).Bytes());
  EXPECT_EQ(note.rfind("In Lauf 2 hat der Treiber ein anderes Bild gezeichnet", 0), 0u) << note;

  driver_stand_in::SampleNearestForLinear(false);
  bench::DrawTestFrame(*scene);
  EXPECT_EQ(bench::CheckedPictureNote(*device, 3, width, height), ""_cp1252);
}

// The proof of work after a run: the driver counts exactly 100 x 512 x 512 samples and 200
// triangles for one frame of the scene, and 1 % for a frame that carries out 1 draw of its
// 100, whose picture is the scene's all the same. The check's own time is printed beside
// that of an ordinary frame, not judged.
TEST_F(SurfaceFixture, OneFrameCountsEveryQuadPixelAndDroppedDrawsShow) {
  Open(512, 512);
  bench::DrawTestFrame(*scene);
  glFinish();
  QElapsedTimer took;
  took.start();
  bench::DrawTestFrame(*scene);
  glFinish();
  const qint64 frameMs = took.restart();
  EXPECT_EQ(bench::CheckedWorkNote(*scene, 1, width, height), ""_cp1252);
  const qint64 checkMs = took.elapsed();
  std::printf("work check %lld ms, ordinary frame %lld ms\n", static_cast<long long>(checkMs),
              static_cast<long long>(frameMs));
  RecordProperty("WorkCheckMs", static_cast<int>(checkMs));

  const std::optional<seams::WorkCount> whole = bench::CountFrameWork(*scene);
  ASSERT_TRUE(whole.has_value()) << "llvmpipe counts samples";
  EXPECT_EQ(whole->samples, 26214400u);
  ASSERT_TRUE(whole->primitives.has_value()) << "and, in OpenGL 3.0 and later, triangles";
  EXPECT_EQ(*whole->primitives, 200u);

  // A driver that drops 99 draws of 100.
  device->ClearSurface(0);
  ASSERT_TRUE(device->BeginWorkCount());
  ASSERT_TRUE(device->BeginQuadPass(true));
  device->DrawQuad(bench::kNoiseTexture, 0, 0, 512, 512, 255);
  device->EndQuadPass();
  const std::optional<seams::WorkCount> dropped = device->EndWorkCount();
  device->PresentSurface();
  ASSERT_TRUE(dropped.has_value());
  EXPECT_EQ(dropped->samples, 262144u);
  EXPECT_EQ(dropped->primitives, std::optional<std::uint64_t>(2u));
  EXPECT_EQ(CountMismatches(device->ReadBackBuffer(), width, height, Texels()), 0)
      << "the picture cannot tell";
  const std::string note(
      bench::ShortWorkNote(1, *dropped, bench::ExpectedFrameWork(512, 512)).Bytes());
  EXPECT_NE(note.find("nur 1,00 % der Arbeit"), std::string::npos) << note;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfaceFixture, ASmallSurfaceCountsItsClippedQuads) {
  Open(300, 200);
  const std::optional<seams::WorkCount> count = bench::CountFrameWork(*scene);
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(count->samples, 100u * 300u * 200u);
  EXPECT_EQ(bench::CheckedWorkNote(*scene, 1, width, height), ""_cp1252);
}

TEST_F(SurfaceFixture, SmallSurfaceClipsTheQuads) {
  Open(300, 200);
  bench::DrawTestFrame(*scene);
  const std::vector<std::uint32_t> back = device->ReadBackBuffer();
  ASSERT_EQ(back.size(), 300u * 200u);
  EXPECT_EQ(CountMismatches(back, width, height, Texels()), 0);
}

TEST_F(SurfaceFixture, LastFrameReappearsAfterCoverAndMinimise) {
  Open(512, 512);
  bench::DrawTestFrame(*scene);
  QWidget* window = toolkit->WindowWidget(0);

  auto cover = std::make_unique<QWidget>();
  cover->setStyleSheet("background: red");
  cover->setGeometry(window->geometry().adjusted(-20, -40, 20, 20));
  cover->show();
  cover->raise();
  ASSERT_TRUE(
      WaitUntil([&] { return cover->windowHandle() && cover->windowHandle()->isExposed(); }));
  // The X server tells of the cover a moment after it is shown: frames are drawn (finished,
  // not shown) until one is reported hidden.
  EXPECT_TRUE(WaitUntil([&] {
    return bench::DrawTestFrame(*scene) == seams::Presentation::Hidden;
  })) << "a frame drawn while another window covers it all";
  cover.reset();
  EXPECT_EQ(ShownMismatches(), 0) << "after uncovering";
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Shown);
  window->showMinimized();
  ASSERT_TRUE(WaitUntil([&] { return !window->windowHandle()->isExposed() && !SurfaceExposed(); }));
  // Finished, not shown.
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Hidden)
      << "a frame drawn while minimised";
  window->showNormal();
  window->activateWindow();
  EXPECT_EQ(ShownMismatches(), 0) << "after restoring";
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Shown);
}

TEST_F(SurfaceFixture, TextureIsHandedToTheDeviceOnce) {
  Open(512, 512);
  EXPECT_EQ(driver_stand_in::TexelUploads(), 1) << "not as zeros first and then again";
  bench::DrawTestFrame(*scene);
  EXPECT_EQ(driver_stand_in::TexelUploads(), 1);
}

// The vertex colour reaches the picture in the right order (its alpha halves every pixel).
// The pass draws from exactly three generic attribute arrays (position, colour, texture
// coordinates) of plain sizes that every OpenGL 2.0 driver reads: the colour as four
// normalised bytes, not a BGRA-sized array, which would need an extension not every driver
// has.
TEST_F(SurfaceFixture, VertexColourNeedsNoArrayExtension) {
  Open(512, 512);
  device->ClearSurface(0);
  ASSERT_TRUE(device->BeginQuadPass(true));
  device->DrawQuad(bench::kNoiseTexture, 0, 0, 512, 512, 128);

  GLint attributes = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  int enabledCount = 0;
  for (GLuint slot = 0; slot < static_cast<GLuint>(attributes); ++slot) {
    GLint enabled = GL_FALSE;
    glGetVertexAttribiv(slot, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (enabled != GL_TRUE) continue;
    ++enabledCount;
    GLint size = 0;
    glGetVertexAttribiv(slot, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    EXPECT_TRUE(size >= 1 && size <= 4)
        << "attribute " << slot << " has size 0x" << std::hex << size;
  }
  EXPECT_EQ(enabledCount, 3) << "position, colour and texture coordinates";
  GLint colourType = 0;
  GLint colourSize = 0;
  GLint colourNormalised = GL_FALSE;
  glGetVertexAttribiv(gl_device::kColourSlot, GL_VERTEX_ATTRIB_ARRAY_TYPE, &colourType);
  glGetVertexAttribiv(gl_device::kColourSlot, GL_VERTEX_ATTRIB_ARRAY_SIZE, &colourSize);
  glGetVertexAttribiv(gl_device::kColourSlot, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &colourNormalised);
  EXPECT_EQ(colourType, GL_UNSIGNED_BYTE);
  EXPECT_EQ(colourSize, 4);
  EXPECT_EQ(colourNormalised, GL_TRUE);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  device->EndQuadPass();
  device->PresentSurface();
  const std::vector<std::uint32_t> back = device->ReadBackBuffer();
  int bad = 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const std::uint32_t want = ExpectedPixel(Texels(), i, j);
      const std::uint32_t got = back[static_cast<std::size_t>(j) * width + i];
      for (const int shift : {0, 8, 16}) {
        if (std::abs(Channel(got, shift) - Channel(want, shift) * 128 / 255) > 2) {
          ++bad;
          break;
        }
      }
    }
  }
  EXPECT_EQ(bad, 0) << "pixels that are not half their texel mean";
}

// The driver's reset status comes from the stand-in preloaded into this test
// (tests/support/context_reset.cpp), armed through its environment for one test: after
// `healthy` questions a reset, which completes after two more or, `forGood`, never.
struct ArmedReset {
  ArmedReset(int healthy, bool forGood) {
    setenv("CONTEXT_RESET_AFTER", std::to_string(healthy).c_str(), 1);
    if (forGood) setenv("CONTEXT_RESET_FOR_GOOD", "1", 1);
  }
  ~ArmedReset() {
    unsetenv("CONTEXT_RESET_AFTER");
    unsetenv("CONTEXT_RESET_FOR_GOOD");
  }
  ArmedReset(const ArmedReset&) = delete;
  ArmedReset& operator=(const ArmedReset&) = delete;
  // The questions the driver was asked since it was armed (counted from the first question
  // after arming with a new value); -1 without the stand-in.
  static int Questions() {
    using Count = int (*)();
    const auto count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "ContextResetQuestions"));
    return count != nullptr ? count() : -1;
  }
};

TEST_F(SurfaceFixture, AResetSeenBeforePresentingIsRecoveredFromTheKeptTexture) {
  Open(512, 512);
  bench::DrawTestFrame(*scene);
  ASSERT_GE(ArmedReset::Questions(), 0) << "the test runs with LD_PRELOAD=libcontext_reset.so";
  // No reset at the first question before a presentation; reported by the second, still in
  // progress for two more questions, then complete: the context is made anew and the
  // texture filled again.
  const ArmedReset reset(1, false);
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Shown);
  EXPECT_EQ(ArmedReset::Questions(), 1);
  device->ClearSurface(0);
  EXPECT_EQ(device->PresentSurface(), seams::Presentation::Shown) << "recovered while presenting";
  EXPECT_EQ(ArmedReset::Questions(), 5);
  EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Shown);
  EXPECT_EQ(CountMismatches(device->ReadBackBuffer(), width, height, Texels()), 0);
  EXPECT_EQ(ShownMismatches(), 0) << "the rebuilt context presents into the same window";
  EXPECT_FALSE(scene->DeviceLost);
}

TEST_F(SurfaceFixture, AResetThatNeverCompletesLeavesTheDeviceLost) {
  Open(512, 512);
  ASSERT_GE(ArmedReset::Questions(), 0) << "the test runs with LD_PRELOAD=libcontext_reset.so";
  const ArmedReset reset(0, true);
  QElapsedTimer waited;
  waited.start();
  device->ClearSurface(0);
  EXPECT_EQ(device->PresentSurface(), seams::Presentation::Lost);
  // 32 ms by the millisecond tick: at least 31 ms of real time.
  EXPECT_GE(waited.elapsed(), gl_device::GlBenchDevice::kResetWaitMs - 1);
  EXPECT_GE(ArmedReset::Questions(), 3) << "asked again while waiting";

  // Lost it stays: nothing is drawn, counted or read back, and the driver is not asked again.
  const int asked = ArmedReset::Questions();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bench::DrawTestFrame(*scene), seams::Presentation::Lost);
  }
  EXPECT_TRUE(scene->DeviceLost);
  EXPECT_FALSE(bench::CountFrameWork(*scene).has_value());
  EXPECT_TRUE(device->ReadPresentedFrame().empty());
  EXPECT_EQ(ArmedReset::Questions(), asked);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
