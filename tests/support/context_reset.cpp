// A stand-in for a driver whose context is reset under the program, as when a graphics card
// hangs and the driver restarts it: preloaded into the program (LD_PRELOAD), it answers the
// context's reset status query, glGetGraphicsResetStatus, which the program gets through
// glXGetProcAddress. The drawing stays the driver's.
//
// CONTEXT_RESET_AFTER=N: the first N questions get the driver's own answer ("no reset"), the
// next one reports a reset, the two after it a reset still going on, and every later one a
// completed reset ("no reset" again): a context that can be made anew. With
// CONTEXT_RESET_FOR_GOOD=1 as well, the reset never completes: a context lost for good.
// The program asks once before each presentation, so N is about the frames shown before the
// reset. Unset, every answer is the driver's.
//
// The variables are read at every question, and the count starts afresh whenever
// CONTEXT_RESET_AFTER changes, so a test can arm the stand-in in the middle of a process
// (setenv); ContextResetQuestions (exported, for such a test) counts the questions asked
// since then. With CONTEXT_RESET_LOG set, the question that reports the reset appends the
// line "reset N" (N counted from 1) to that file, so that a test outside the program sees
// that the reset was reported.
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Proc = void (*)();
using GetProcAddress = Proc (*)(const GLubyte*);
using ResetStatus = GLenum (*)();

constexpr int kQuestionsDuringReset = 2;  // after the one that reports it

ResetStatus g_driverStatus = nullptr;  // the driver's own query, when it has one
std::string g_armedWith;               // the CONTEXT_RESET_AFTER the count started at
int g_questions = 0;                   // asked since then

bool IsResetStatusQuery(const GLubyte* name) {
  const char* text = reinterpret_cast<const char*>(name);
  return text != nullptr && std::strncmp(text, "glGetGraphicsResetStatus", 24) == 0;
}

GLenum DriverStatus() { return g_driverStatus != nullptr ? g_driverStatus() : GL_NO_ERROR; }

void LogReset(int question) {
  const char* path = std::getenv("CONTEXT_RESET_LOG");
  if (path == nullptr) return;
  if (std::FILE* log = std::fopen(path, "a")) {
    std::fprintf(log, "reset %d\n", question + 1);
    std::fclose(log);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ContextResetQuestions() {
  return g_questions;
}

extern "C" __attribute__((visibility("default"))) GLenum StandInResetStatus() {
  const char* after = std::getenv("CONTEXT_RESET_AFTER");
  if (after == nullptr) {
    g_armedWith.clear();
    return DriverStatus();
  }
  if (g_armedWith != after) {
    g_armedWith = after;
    g_questions = 0;
  }
  const int question = g_questions++;
  const int healthy = std::atoi(after);
  if (question < healthy) return DriverStatus();
  if (question == healthy) {
    LogReset(question);
    return GL_GUILTY_CONTEXT_RESET;
  }
  const char* forGood = std::getenv("CONTEXT_RESET_FOR_GOOD");
  const bool lasts = forGood != nullptr && std::strcmp(forGood, "1") == 0;
  if (lasts || question <= healthy + kQuestionsDuringReset) return GL_UNKNOWN_CONTEXT_RESET;
  return GL_NO_ERROR;
}

namespace {

GetProcAddress Next(const char* name) {
  return reinterpret_cast<GetProcAddress>(dlsym(RTLD_NEXT, name));
}

// The driver's entry point, but the stand-in's for the reset status.
Proc Lookup(GetProcAddress nextLookup, const GLubyte* name) {
  if (nextLookup == nullptr) return nullptr;
  const Proc driver = nextLookup(name);
  if (!IsResetStatusQuery(name) || driver == nullptr) return driver;
  g_driverStatus = reinterpret_cast<ResetStatus>(driver);
  return reinterpret_cast<Proc>(&StandInResetStatus);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Proc glXGetProcAddress(const GLubyte* name) {
  static const GetProcAddress next = Next("glXGetProcAddress");
  return Lookup(next, name);
}

extern "C" __attribute__((visibility("default"))) Proc glXGetProcAddressARB(const GLubyte* name) {
  static const GetProcAddress next = Next("glXGetProcAddressARB");
  return Lookup(next, name);
}
