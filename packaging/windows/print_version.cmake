# Prints the version of the top entry of debian/changelog on standard output, read by the
# code the build itself uses, so that the Windows packages carry the .exe's version:
#   cmake -P packaging/windows/print_version.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/changelog_version.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${CHANGELOG_VERSION}")
