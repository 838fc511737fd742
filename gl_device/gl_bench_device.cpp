#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "gl_device/gl_bench_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <new>

#include "gl_device/glx_query.h"
#include "gl_device/surface_window.h"
#include "qt_toolkit/qt_toolkit.h"
#include "qt_toolkit/x11_display.h"

namespace gl_device {

using namespace encoding::literals;

namespace {

std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "";
}

// Handles events until `window` is on the screen or `waited` has run kExposeTimeoutMs.
// Qt's platform is Wayland (native, not XWayland).
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The renderers of Mesa and of the X server that draw on the processor.
bool IsSoftwareRenderer(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (renderer.find(name) != std::string::npos) return true;
  }
  return false;
}

constexpr encoding::Cp1252View kContextLost =
    "Der OpenGL-Kontext ging verloren und ließ sich nicht wiederherstellen; der Benchmark "
    "endet. Starten Sie ihn neu; geschieht das wieder, prüfen Sie den OpenGL-Treiber der "
    "Grafikkarte."_cp1252;
constexpr encoding::Cp1252View kVsyncAdvice =
    "Schalten Sie die vertikale Synchronisation in den Treibereinstellungen ab (bei Mesa mit "
    "vblank_mode=0, bei NVIDIA mit __GL_SYNC_TO_VBLANK=0)."_cp1252;

bool WaitUntilExposed(QWindow* window, const QElapsedTimer& waited) {
  while (window != nullptr && !window->isExposed() &&
         waited.elapsed() < GlBenchDevice::kExposeTimeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!window->isExposed()) QThread::msleep(5);
  }
  return window != nullptr && window->isExposed();
}

}  // namespace

GlBenchDevice::GlBenchDevice(qt_toolkit::QtToolkit& toolkit) : m_toolkit(toolkit) {}

GlBenchDevice::~GlBenchDevice() {
  m_compositors.reset();
  m_visibility.reset();
  ReleaseGl();
  delete m_container;  // takes the surface window with it
}

bool GlBenchDevice::OpenSurface(int window, int x, int y, int width, int height) {
  QWidget* host = m_toolkit.WindowWidget(window);
  if (host == nullptr || width <= 0 || height <= 0) return false;
  m_width = width;
  m_height = height;
  // Nothing is shown before the window is on the screen. A window that never gets there
  // (a window system that gives the child surface no buffer, a window put away at once)
  // would be measured blind: that is a failure, not a run.
  QElapsedTimer waited;
  waited.start();
  const bool wayland = OnWayland();
  if (wayland && !WaitUntilExposed(host->window()->windowHandle(), waited)) return false;
  auto* surfaceWindow = new SurfaceWindow(*this);
  surfaceWindow->setFormat(SurfaceFormat());
  m_window = surfaceWindow;
  m_container = QWidget::createWindowContainer(m_window, host);
  m_container->setGeometry(x, y, width, height);
  // On X11 the container gets its own native window now, with the surface inside it. Qt
  // would otherwise make it native later (when an owned dialog is created), and its fresh
  // window would then cover the surface, a sibling, with the plain background. On Wayland a
  // native container would be a subsurface that never gets a buffer of its own: the
  // compositor shows nothing inside it, the surface included.
  if (!wayland) m_container->winId();
  m_container->show();
  m_window->create();
  if (!CreateContext() || !CreateTargets() || !WaitUntilExposed(m_window, waited)) {
    ReleaseGl();
    return false;
  }
  m_open = true;
  m_usable = true;
  ClearSurface(0);
  // A covered surface counts as hidden; a compositing manager is asked to show the window
  // directly, as it does for full-screen games.
  m_visibility = std::make_unique<qt_toolkit::VisibilityWatch>(m_window->winId());
  m_compositors = std::make_unique<qt_toolkit::CompositorWatch>();
  qt_toolkit::RequestCompositorBypass(host->window()->winId());
  return true;
}

bool GlBenchDevice::CreateContext() {
  m_context = std::make_unique<QOpenGLContext>();
  m_context->setFormat(m_window->requestedFormat());
  if (!m_context->create() || !m_context->makeCurrent(m_window)) return false;
  const QSurfaceFormat got = m_context->format();
  // Client-side vertex arrays need a compatibility context; presenting by
  // blit needs framebuffer objects (OpenGL 3.0 or the extension).
  if (got.profile() == QSurfaceFormat::CoreProfile) return false;
  // Asked before every presentation, so a reset is seen where it happens. A context that
  // the driver could not make with reset notification (llvmpipe under Xvfb offers no GLX
  // robustness) answers "no reset" to it at little cost.
  m_driverResetQuery = nullptr;
  if (got.version() >= qMakePair(4, 5) || m_context->hasExtension("GL_KHR_robustness")) {
    m_driverResetQuery = reinterpret_cast<unsigned (*)()>(
        m_context->getProcAddress("glGetGraphicsResetStatus"));
  } else if (m_context->hasExtension("GL_ARB_robustness")) {
    m_driverResetQuery = reinterpret_cast<unsigned (*)()>(
        m_context->getProcAddress("glGetGraphicsResetStatusARB"));
  }
  const bool blit = got.majorVersion() >= 3 ||
                    m_context->hasExtension(QByteArrayLiteral("GL_ARB_framebuffer_object"));
  return blit;
}

bool GlBenchDevice::CreateTargets() {
  glGenRenderbuffers(1, &m_colourBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, m_colourBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
  glGenFramebuffers(1, &m_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            m_colourBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // The texture stage as two small programs: the fixed-function path costs llvmpipe more
  // per pixel for the same picture, and a shader program is what every driver runs anyway.
  // Positions in pixels, y downwards; the quad's corners lie on pixel edges, so a quad
  // from (0, 0) to (w, h) covers exactly pixels 0..w-1 by 0..h-1, texel grid on pixel grid.
  const QSurfaceFormat got = m_context->format();
  if (got.majorVersion() < 2 || !CreateQuadShaders(m_width, m_height, m_shaders)) return false;
  // No further shaders are compiled: Mesa then frees its built-in function library (about
  // 3 MB of the process's peak memory).
  if (got.version() >= qMakePair(4, 1) ||
      m_context->hasExtension(QByteArrayLiteral("GL_ARB_ES2_compatibility"))) {
    glReleaseShaderCompiler();
  }
  glViewport(0, 0, m_width, m_height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  ApplyDefaultState();
  return glGetError() == GL_NO_ERROR;
}

void GlBenchDevice::ApplyDefaultState() {
  glUseProgram(m_shaders.replace);  // texture colour and alpha alone
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

const seams::GraphicsApiTexts& GlBenchDevice::ApiTexts() const {
  // The tool that names the driver is that of the window system's binding: GLX on X11,
  // EGL on Wayland.
  static constexpr seams::GraphicsApiTexts kGlxTexts{
      "OpenGL",
      "Der Benchmark kann nicht starten, weil keine OpenGL-Zeichenfläche angelegt und auf "
      "dem Bildschirm gezeigt werden konnte. Prüfen Sie, ob ein OpenGL-Treiber "
      "installiert ist (glxinfo nennt ihn)."_cp1252,
      "Um die Grafikkarte zu messen, installieren Sie ihren OpenGL-Treiber."_cp1252,
      kContextLost, kVsyncAdvice};
  static constexpr seams::GraphicsApiTexts kEglTexts{
      "OpenGL",
      "Der Benchmark kann nicht starten, weil keine OpenGL-Zeichenfläche angelegt und auf "
      "dem Bildschirm gezeigt werden konnte. Prüfen Sie, ob ein OpenGL-Treiber für "
      "Wayland installiert ist (eglinfo nennt ihn)."_cp1252,
      "Um die Grafikkarte zu messen, installieren Sie ihren OpenGL-Treiber."_cp1252,
      kContextLost, kVsyncAdvice};
  return OnWayland() ? kEglTexts : kGlxTexts;
}

seams::RendererInfo GlBenchDevice::Renderer() {
  if (!m_open || !m_context) return {};
  m_context->makeCurrent(m_window);
  seams::RendererInfo info;
  info.renderer = GlString(GL_RENDERER);
  info.version = GlString(GL_VERSION);
  info.vendor = GlString(GL_VENDOR);
  info.softwareRenderer = IsSoftwareRenderer(info.renderer);
  const bool glx = GlxContextIsCurrent();
  info.windowSystem = QGuiApplication::platformName().toStdString() + (glx ? "/glx" : "/egl") +
                      (qt_toolkit::IsXWayland() ? " (XWayland)" : "");
  info.swapInterval = glx ? GlxSwapInterval() : -1;
  return info;
}

bool GlBenchDevice::CreateTexture(int texture, int width, int height) {
  if (!m_open || width <= 0 || height <= 0) return false;
  // Asks whether the device takes such a texture at all before making one.
  glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  GLint proxyWidth = 0;
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
  if (proxyWidth != width || glGetError() != GL_NO_ERROR) return false;
  Texture& t = m_textures[texture];
  t.width = width;
  t.height = height;
  try {
    // The program keeps this copy to fill a context made anew; without room for it there
    // is no texture, as when the device refuses one.
    t.texels.assign(static_cast<std::size_t>(width) * height, 0u);
  } catch (const std::bad_alloc&) {
    m_textures.erase(texture);
    return false;
  }
  glGenTextures(1, &t.glName);
  if (!AllocateTexture(t)) {
    glDeleteTextures(1, &t.glName);
    m_textures.erase(texture);
    return false;
  }
  return true;
}

// Storage only, no texels: a device that cannot hold the texture says so here, when the
// program can still stop with a message, not by drawing nothing later.
bool GlBenchDevice::AllocateTexture(Texture& t) {
  glBindTexture(GL_TEXTURE_2D, t.glName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // one level, no mipmaps
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  m_boundTexture = t.glName;
  return glGetError() == GL_NO_ERROR;
}

// The texels are handed over once, when they have been written (and again only into a
// context made anew after a reset).
void GlBenchDevice::UploadTexture(Texture& t) {
  glBindTexture(GL_TEXTURE_2D, t.glName);
  // 0xAARRGGBB words are B, G, R, A in memory on this little-endian machine.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, t.texels.data());
  m_boundTexture = t.glName;
}

std::span<std::uint32_t> GlBenchDevice::LockTexture(int texture) {
  const auto it = m_textures.find(texture);
  if (it == m_textures.end()) return {};
  return it->second.texels;
}

void GlBenchDevice::UnlockTexture(int texture) {
  const auto it = m_textures.find(texture);
  if (it == m_textures.end() || !m_context) return;
  UploadTexture(it->second);
  PreparePipeline(texture);
}

// A driver may build the machine code for a pipeline state only when it is first drawn with
// (llvmpipe: about 0.1 s for the pass's state and the copy into the window). One pixel drawn
// with the pass's state and one copy into the window's unseen back buffer do that now, not
// in the first timed frame; the back buffer is black again afterwards, and nothing is shown.
void GlBenchDevice::PreparePipeline(int texture) {
  if (!m_open || !m_window) return;
  ClearSurface(0);
  if (BeginQuadPass(true)) {
    DrawQuad(texture, 0, 0, 1, 1, 255);
    EndQuadPass();
  }
  ClearSurface(0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFinish();
}

void GlBenchDevice::ClearSurface(std::uint32_t colour) {
  if (!m_open || !m_context) return;
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glClearColor(static_cast<float>(colour & 0xFF) / 255.0f,
               static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
               static_cast<float>((colour >> 16) & 0xFF) / 255.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

bool GlBenchDevice::BeginQuadPass(bool bilinear) {
  if (!m_open || !m_context) return false;
  glEnable(GL_BLEND);
  glEnableVertexAttribArray(kPositionSlot);
  glEnableVertexAttribArray(kColourSlot);
  glEnableVertexAttribArray(kTexCoordSlot);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m_shaders.modulate);  // texture times vertex colour, colour and alpha
  if (bilinear) {
    glBindTexture(GL_TEXTURE_2D, m_boundTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return true;
}

void GlBenchDevice::DrawQuad(int texture, int x, int y, int width, int height,
                             std::uint8_t opacity) {
  const auto it = m_textures.find(texture);
  if (it == m_textures.end() || !m_context) return;
  const auto left = static_cast<float>(x);
  const auto top = static_cast<float>(y);
  const float right = left + static_cast<float>(width);
  const float bottom = top + static_cast<float>(height);
  const std::uint32_t colour = 0x00FFFFFFu | (std::uint32_t{opacity} << 24);
  m_vertices[0] = {left, top, 0.0f, 1.0f, colour, 0.0f, 0.0f};
  m_vertices[1] = {right, top, 0.0f, 1.0f, colour, 1.0f, 0.0f};
  m_vertices[2] = {left, bottom, 0.0f, 1.0f, colour, 0.0f, 1.0f};
  m_vertices[3] = {right, bottom, 0.0f, 1.0f, colour, 1.0f, 1.0f};
  m_boundTexture = it->second.glName;
  glBindTexture(GL_TEXTURE_2D, m_boundTexture);
  glVertexAttribPointer(kPositionSlot, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        &m_vertices[0].x);
  glVertexAttribPointer(kColourSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                        &m_vertices[0].colour);
  glVertexAttribPointer(kTexCoordSlot, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        &m_vertices[0].u);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GlBenchDevice::EndQuadPass() {
  if (m_context) ApplyDefaultState();
}

seams::Presentation GlBenchDevice::PresentSurface() {
  // Without a surface, or with a context that could not be made again, nothing is drawn.
  if (!m_open || !m_usable || !HandleReset()) return seams::Presentation::Lost;
  if (!m_window || !m_window->isExposed() || (m_visibility && m_visibility->Obscured())) {
    // Nothing on the screen to copy into (minimised, another desktop, unmapped, covered by
    // other windows or outside the screen). The frame's work is finished here all the same:
    // a hidden frame costs what a shown one costs, and no queue of unfinished frames builds
    // up for the moment the window comes back.
    glFinish();
    return seams::Presentation::Hidden;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The surface keeps the client size in the window's own units, so the work per frame does
  // not depend on the desktop's scale factor; the copy stretches it over the device pixels.
  const qreal ratio = m_window->devicePixelRatio();
  const int shownWidth = qRound(m_width * ratio);
  const int shownHeight = qRound(m_height * ratio);
  const bool stretched = shownWidth != m_width || shownHeight != m_height;
  glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, shownWidth, shownHeight, GL_COLOR_BUFFER_BIT,
                    stretched ? GL_LINEAR : GL_NEAREST);
  m_context->swapBuffers(m_window);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  return seams::Presentation::Shown;
}

void GlBenchDevice::Represent() {
  if (m_open && m_usable && m_context && !m_lost) PresentSurface();
}

void GlBenchDevice::ReleaseGl() {
  if (m_context && m_context->isValid() && !m_lost && m_window &&
      m_context->makeCurrent(m_window)) {
    for (auto& [number, texture] : m_textures) glDeleteTextures(1, &texture.glName);
    if (m_framebuffer != 0) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colourBuffer != 0) glDeleteRenderbuffers(1, &m_colourBuffer);
    m_context->doneCurrent();
  }
  for (auto& [number, texture] : m_textures) texture.glName = 0;
  m_framebuffer = 0;
  m_colourBuffer = 0;
  m_boundTexture = 0;
  m_context.reset();
}

}  // namespace gl_device
