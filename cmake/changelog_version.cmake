# Reads the program's version and release date from debian/changelog, the one place they are
# written:
#   grafikkarten-benchmark (0.1-2) unstable; urgency=medium
#   ...
#    -- Name <address>  Mon, 14 Dec 2026 12:00:00 +0000
#
#   grafikkarten-benchmark (0.1-1) unstable; urgency=medium
#   ...
#    -- Name <address>  Sat, 12 Dec 2026 12:00:00 +0000
# The version is the upstream part of the top entry's (0.1): the Debian revision after the
# hyphen counts changes of the packaging only. The release date is the one of the oldest entry
# of that upstream version, the entry that released it (2026-12-12), so a packaging change moves
# neither. Sets CHANGELOG_VERSION (0.1), CHANGELOG_DATE (2026-12-12), CHANGELOG_MONTH_DE
# and CHANGELOG_MONTH_EN (Dezember 2026, December 2026, for the manual pages). CMake configures again when the file changes.
set(_changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_changelog})
file(STRINGS ${_changelog} _lines)
set(CHANGELOG_VERSION "")
set(_release_trailer "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]*)\\) ")
    set(_version ${CMAKE_MATCH_1})
    # 1.2.3, optionally with a Debian revision: 1.2.3-1, 1.2.3-1+deb12u1.
    if(NOT _version MATCHES "^([0-9]+(\\.[0-9]+)*)(-[0-9A-Za-z.+~]+)?$")
      if(CHANGELOG_VERSION STREQUAL "")
        message(FATAL_ERROR "debian/changelog: the top entry names no version of the form "
                            "1.2.3 with an optional Debian revision (1.2.3-1): ${_line}")
      endif()
      break()
    endif()
    if(CHANGELOG_VERSION STREQUAL "")
      set(CHANGELOG_VERSION ${CMAKE_MATCH_1})
    elseif(NOT CMAKE_MATCH_1 STREQUAL CHANGELOG_VERSION)
      break()
    endif()
  elseif(CHANGELOG_VERSION STREQUAL "")
    message(FATAL_ERROR "debian/changelog: the first line is no entry's heading: ${_line}")
  elseif(_line MATCHES "^ -- ")
    set(_release_trailer "${_line}")
  endif()
endforeach()

if(NOT _release_trailer MATCHES
   "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: the entry of version ${CHANGELOG_VERSION} has no "
                      "trailer line with its date: '${_release_trailer}'")
endif()
set(_day ${CMAKE_MATCH_1})
set(_month_name ${CMAKE_MATCH_2})
set(_year ${CMAKE_MATCH_3})
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(_months_de Januar Februar März April Mai Juni Juli August September Oktober November
               Dezember)
list(FIND _months ${_month_name} _index)
if(_index LESS 0)
  message(FATAL_ERROR "debian/changelog: unknown month in ${_release_trailer}")
endif()
string(REGEX REPLACE "^0" "" _day ${_day})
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
set(_months_en January February March April May June July August September October November
               December)
list(GET _months_en ${_index} _month_en)
set(CHANGELOG_MONTH_EN "${_month_en} ${_year}")
