# The one reader of the rooms table of HACKING.md (section "The house"). The build uses it
# for each room's include folder, scripts/check-house for the house rules, so both read the
# table alike.
#
# read_rooms_table(<file>) sets in the caller's scope:
#   ROOM_ROWS          every row: a room ("ui") or an entry file ("app/main.cpp")
#   ROOM_USES_<row>    the rooms the row may include (a dash reads as none)
#   ROOM_GROUP_<row>   the title of the group the row stands in ("Shared by both programs")
#   ROOM_TABLE_LINES   every line of the table, for checking it, as
#                      <line number>|<kind>|<name>|<rooms it may include, by commas>
#                      where kind is "row", "group" (a title in bold, its text as the name),
#                      "heading" (the column names and the rule under them) or "other"
# A row is | `room/` | what it holds | rooms, separated by commas |. A line whose name in
# backquotes is no room (`name/`) and no entry (`room/file.cpp`) is a "row" in
# ROOM_TABLE_LINES but not in ROOM_ROWS; scripts/check-house names it.
#
# Script mode, for scripts/check-house (needs no project):
#   cmake -DROOMS_TABLE=<HACKING.md> -P rooms_table.cmake
# prints ROOM_TABLE_LINES, one line each, after CMake's "-- "; for a file without the
# section or without a table in it, the one line "fault|<what is wrong>".
function(read_rooms_table file)
  if(NOT EXISTS "${file}")
    rooms_table_fault("${file}: missing; it holds the rooms table")
    return()
  endif()
  file(READ "${file}" text)
  # One list entry per line: the characters a CMake list treats specially go first.
  string(REGEX REPLACE "[][;\\]" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  set(inside FALSE)
  set(found_section FALSE)
  set(group "")
  set(rows "")
  set(table "")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^## ")
      string(STRIP "${line}" heading)
      if(heading STREQUAL "## The house")
        set(inside TRUE)
        set(found_section TRUE)
      else()
        set(inside FALSE)
      endif()
      continue()
    endif()
    if(NOT inside OR NOT line MATCHES "^\\|")
      continue()
    endif()
    if(line MATCHES "^\\| *`([^`]*)` *\\|.*\\|([^|]*)\\| *$")
      set(name "${CMAKE_MATCH_1}")
      string(REGEX MATCHALL "[a-z0-9_]+" uses "${CMAKE_MATCH_2}")
      string(REPLACE ";" "," uses_text "${uses}")
      list(APPEND table "${number}|row|${name}|${uses_text}")
      if(name MATCHES "^([a-z0-9_]+/|[a-z0-9_]+/[a-z0-9_]+\\.cpp)$")
        string(REGEX REPLACE "/$" "" row "${name}")
        list(APPEND rows "${row}")
        set(ROOM_USES_${row} "${uses}" PARENT_SCOPE)
        set(ROOM_GROUP_${row} "${group}" PARENT_SCOPE)
      endif()
    elseif(line MATCHES "^\\| *\\*\\*([^|*]*)\\*\\*[^|]*\\|")
      set(group "${CMAKE_MATCH_1}")
      list(APPEND table "${number}|group|${group}|")
    elseif(line MATCHES "^\\| *(room *|-+)\\|")
      list(APPEND table "${number}|heading||")
    else()
      list(APPEND table "${number}|other||")
    endif()
  endforeach()
  if(NOT found_section OR NOT table)
    rooms_table_fault("${file}: no rooms table in its section \"The house\"")
    return()
  endif()
  set(ROOM_ROWS "${rows}" PARENT_SCOPE)
  set(ROOM_TABLE_LINES "${table}" PARENT_SCOPE)
endfunction()

# A table that cannot be read stops the configure step; in script mode it is a line.
macro(rooms_table_fault text)
  if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    message(STATUS "fault|${text}")
  else()
    message(FATAL_ERROR "${text}")
  endif()
endmacro()

# The folder, under the rooms folder of the build tree, that holds a row's include view.
function(room_folder_name row out)
  string(REPLACE "/" "-" folder "${row}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  read_rooms_table("${ROOMS_TABLE}")
  foreach(line IN LISTS ROOM_TABLE_LINES)
    message(STATUS "${line}")
  endforeach()
endif()
