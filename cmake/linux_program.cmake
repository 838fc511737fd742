# The Linux program: the rooms that implement the seams with POSIX, Qt 6 and OpenGL, the
# entry that wires them, and the install rules. Included from the top CMakeLists.txt.

# The system services on POSIX.
add_room(posix_os posix_os/file_access.cpp posix_os/user_folders.cpp posix_os/monotonic_clock.cpp
                  posix_os/standard_streams.cpp posix_os/locale_encoding.cpp
                  posix_os/program_streams.cpp posix_os/lock_file_copies.cpp)
target_link_libraries(posix_os PUBLIC os seams)
# Whatever uses the services of os/ gets them from here.
target_link_libraries(os INTERFACE posix_os)

# Before the toolkit starts and around it: the window system chosen and its display reached,
# and the ways the process ends outside the program's flow (memory, threads, a lost or
# stopped display, no session bus, close signals). Qt's core only for its message handler.
add_room(startup startup/display_check.cpp startup/display_choice.cpp startup/x11_answer.cpp
                 startup/process_guard.cpp startup/raw_stderr.cpp startup/wayland_ping.cpp startup/wayland_watchdog.cpp
                 startup/close_signals.cpp)
target_link_libraries(startup PUBLIC Qt6::Core PRIVATE posix_os encoding PkgConfig::XCB)

# The toolkit seam on Qt Widgets, the windows placed by their X11 frame extents, and what the
# X server tells of a window (visibility, compositing manager, refresh rate).
add_room(qt_toolkit qt_toolkit/qt_toolkit.cpp qt_toolkit/qt_controls.cpp
                    qt_toolkit/window_placement.cpp qt_toolkit/program_widgets.cpp
                    qt_toolkit/qt_image.cpp qt_toolkit/frame_extents.cpp
                    qt_toolkit/qt_text.cpp qt_toolkit/x11_connection.cpp
                    qt_toolkit/x11_display.cpp qt_toolkit/x11_title.cpp
                    qt_toolkit/close_signals.cpp)
target_link_libraries(qt_toolkit PUBLIC seams Qt6::Widgets Qt6::Gui
                                 PRIVATE encoding images PkgConfig::XCB)

# The drawing seam on OpenGL, in a surface inside a toolkit window.
add_room(gl_device gl_device/gl_bench_device.cpp gl_device/context_reset.cpp
                   gl_device/surface_window.cpp gl_device/surface_observation.cpp
                   gl_device/gl_quad_shaders.cpp gl_device/glx_query.cpp
                   gl_device/gl_work_count.cpp)
target_link_libraries(gl_device PUBLIC seams qt_toolkit Qt6::Gui
                                PRIVATE encoding OpenGL::GL PkgConfig::XCB)

add_executable(grafikkarten-benchmark app/main.cpp)
target_link_libraries(grafikkarten-benchmark
  PRIVATE app posix_os startup qt_toolkit gl_device project_warnings)
use_room_folder(grafikkarten-benchmark app/main.cpp)
set_target_properties(grafikkarten-benchmark PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Installed like any desktop program, to any prefix: the binary, its manual page, menu entry,
# icons and AppStream data. What only a Debian package carries (copyright, changelog, lintian
# overrides) comes from debian/ through dh, never from here.
set(APP_ID de.tessolar.GrafikkartenBenchmark)
set(PACKAGE_NAME grafikkarten-benchmark)
install(TARGETS grafikkarten-benchmark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES assets/icon/app_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${APP_ID}.png)
endforeach()
install(FILES assets/src/app_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${APP_ID}.svg)

# The manual pages and the AppStream data carry the version and date of debian/changelog.
# The English page goes to man1, where man finds it for every language without a page of its
# own; the German one to de/man1. The pages are installed plain; a Debian package compresses
# them (dh_compress).
set(docs ${PROJECT_BINARY_DIR}/packaging)
configure_file(packaging/${PACKAGE_NAME}.en.1 ${docs}/en/${PACKAGE_NAME}.1 @ONLY)
configure_file(packaging/${PACKAGE_NAME}.1 ${docs}/${PACKAGE_NAME}.1 @ONLY)
configure_file(assets/${APP_ID}.metainfo.xml ${docs}/${APP_ID}.metainfo.xml @ONLY)
install(FILES ${docs}/en/${PACKAGE_NAME}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${docs}/${PACKAGE_NAME}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${docs}/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

