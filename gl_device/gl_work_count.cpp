#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "gl_device/gl_bench_device.h"

#include <QOpenGLContext>

// Counting one frame's work with the driver's own counters: the samples that passed
// (GL_SAMPLES_PASSED; without a depth buffer every fragment written) and, from OpenGL 3.0
// on, the triangles generated. Asked once after a run, so the wait for the result costs
// no timed frame anything.
namespace gl_device {

namespace {

// A counter narrower than 32 bits could wrap within one frame of 26,214,400 samples; its
// count would prove nothing.
constexpr GLint kCounterBitsNeeded = 32;

bool CounterWideEnough(GLenum target) {
  GLint bits = 0;
  glGetQueryiv(target, GL_QUERY_COUNTER_BITS, &bits);
  return bits >= kCounterBitsNeeded;
}

// Begins a query on `target`; its name, or 0 when none could begin.
GLuint BeginQuery(GLenum target) {
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(target, query);
  if (glGetError() == GL_NO_ERROR) return query;
  glDeleteQueries(1, &query);
  return 0;
}

// Ends the query on `target` and waits for its result.
GLuint EndQuery(GLenum target, GLuint query) {
  glEndQuery(target);
  GLuint result = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &result);
  glDeleteQueries(1, &query);
  return result;
}

}  // namespace

bool GlBenchDevice::BeginWorkCount() {
  if (!m_open || !m_usable || m_lost || !m_context || !m_window || m_samplesQuery != 0 ||
      !m_context->makeCurrent(m_window)) {
    return false;
  }
  // Errors left from before must not be taken for the queries' own.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  if (!CounterWideEnough(GL_SAMPLES_PASSED)) return false;
  m_samplesQuery = BeginQuery(GL_SAMPLES_PASSED);
  if (m_samplesQuery == 0) return false;
  if (m_context->format().majorVersion() >= 3 && CounterWideEnough(GL_PRIMITIVES_GENERATED)) {
    m_primitivesQuery = BeginQuery(GL_PRIMITIVES_GENERATED);
  }
  return true;
}

std::optional<seams::WorkCount> GlBenchDevice::EndWorkCount() {
  if (m_samplesQuery == 0) return std::nullopt;
  seams::WorkCount count;
  count.samples = EndQuery(GL_SAMPLES_PASSED, m_samplesQuery);
  m_samplesQuery = 0;
  if (m_primitivesQuery != 0) {
    count.primitives = EndQuery(GL_PRIMITIVES_GENERATED, m_primitivesQuery);
    m_primitivesQuery = 0;
  }
  // A failed query or a context reset meanwhile leaves counts that prove nothing; the
  // reset itself is handled when the frame is presented.
  if (glGetError() != GL_NO_ERROR || ResetStatus() != GL_NO_ERROR) return std::nullopt;
  return count;
}

}  // namespace gl_device
