# The Windows program: the rooms that implement the seams with Win32 and Direct3D 9, and the
# entry that wires them. Included from the top CMakeLists.txt when cross-building with
# cmake/mingw-w64-x86_64.cmake.

# The system services on Windows: files with sharing, %APPDATA%, timeGetTime, the standard
# streams of a program without a console of its own.
add_subdirectory(win_os)
# Whatever uses the services of os/ gets them from here.
target_link_libraries(os INTERFACE win_os)
# The toolkit seam on Win32 USER and GDI, pictures decoded with WIC.
add_subdirectory(win_toolkit)
# The drawing seam on Direct3D 9, in a window of the Win32 toolkit.
add_subdirectory(d3d_device)

# The .exe: a GUI program (no console window of its own), with its manifest, version
# resource and icon compiled in.
set(WINDOWS_RESOURCES ${PROJECT_BINARY_DIR}/windows)
# "0.1" as the four numbers of a version resource: 0,1,0,0.
string(REPLACE "." ";" version_parts "${PROJECT_VERSION}.0.0.0")
list(SUBLIST version_parts 0 4 version_parts)
string(REPLACE ";" "," WINDOWS_VERSION_COMMAS "${version_parts}")
configure_file(packaging/windows/grafikkarten-benchmark.rc.in
               ${WINDOWS_RESOURCES}/grafikkarten-benchmark.rc @ONLY)
configure_file(packaging/windows/grafikkarten-benchmark.manifest
               ${WINDOWS_RESOURCES}/grafikkarten-benchmark.manifest COPYONLY)
add_executable(grafikkarten-benchmark WIN32 app/win_main.cpp
               ${WINDOWS_RESOURCES}/grafikkarten-benchmark.rc)
target_link_libraries(grafikkarten-benchmark
  PRIVATE app win_os win_toolkit d3d_device encoding project_warnings)
use_room_folder(grafikkarten-benchmark app/win_main.cpp)
# The entry is wmain: the arguments in UTF-16, whatever the ANSI code page.
target_link_options(grafikkarten-benchmark PRIVATE -municode)
set_target_properties(grafikkarten-benchmark PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
