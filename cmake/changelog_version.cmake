# Reads the version and release date of the top entry of debian/changelog, the one place
# they are written:
#   grafikkarten-benchmark (0.1) unstable; urgency=medium
#   ...
#    -- Name <address>  Sat, 12 Dec 2026 12:00:00 +0000
# Sets CHANGELOG_VERSION (0.1), CHANGELOG_DATE (2026-12-12) and CHANGELOG_MONTH_DE
# (Dezember 2026, for the manual page). CMake configures again when the file changes.
set(_changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_changelog})
file(STRINGS ${_changelog} _lines)
set(CHANGELOG_VERSION "")
set(CHANGELOG_DATE "")
foreach(_line IN LISTS _lines)
  if(CHANGELOG_VERSION STREQUAL "")
    if(NOT _line MATCHES "^[a-z0-9.+-]+ \\(([0-9]+(\\.[0-9]+)*)\\) ")
      message(FATAL_ERROR "debian/changelog: the first line names no version of the form "
                          "1.2.3 (a native package has no Debian revision): ${_line}")
    endif()
    set(CHANGELOG_VERSION ${CMAKE_MATCH_1})
  elseif(_line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(_day ${CMAKE_MATCH_1})
    set(_month_name ${CMAKE_MATCH_2})
    set(_year ${CMAKE_MATCH_3})
    set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(_months_de Januar Februar März April Mai Juni Juli August September Oktober November
                   Dezember)
    list(FIND _months ${_month_name} _index)
    if(_index LESS 0)
      message(FATAL_ERROR "debian/changelog: unknown month in ${_line}")
    endif()
    math(EXPR _month "${_index} + 1")
    if(_month LESS 10)
      set(_month 0${_month})
    endif()
    if(_day LESS 10)
      set(_day 0${_day})
    endif()
    set(CHANGELOG_DATE ${_year}-${_month}-${_day})
    list(GET _months_de ${_index} _month_de)
    set(CHANGELOG_MONTH_DE "${_month_de} ${_year}")
    break()
  endif()
endforeach()
if(CHANGELOG_DATE STREQUAL "")
  message(FATAL_ERROR "debian/changelog: the top entry has no trailer line with its date")
endif()
