# The unit tests of the shared rooms' logic against the fakes: one list for both programs,
# included by tests/CMakeLists.txt (Linux) and tests/windows/CMakeLists.txt (mingw-w64 and
# Wine, on Windows' C runtime). Paths from tests/. A test of one platform's room goes in
# that platform's list instead.
set(SHARED_UNIT_TESTS
  unit/run_loop_test.cpp
  unit/run_notes_test.cpp
  unit/clock_step_test.cpp
  unit/work_count_test.cpp
  unit/run_statistics_test.cpp
  unit/results_dialog_test.cpp
  unit/splash_screen_test.cpp
  unit/hint_dialog_test.cpp
  unit/program_flow_test.cpp
  unit/cp1252_test.cpp
  unit/command_line_test.cpp
  unit/run_length_note_test.cpp)
list(TRANSFORM SHARED_UNIT_TESTS PREPEND ${PROJECT_SOURCE_DIR}/tests/)
