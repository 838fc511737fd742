# read_rooms_table(<file>)
# Reads the rooms table of HACKING.md (section "The house"), the one scripts/check-house
# checks, into the caller's scope:
#   ROOM_ROWS          every row: a room ("ui") or an entry file ("app/main.cpp")
#   ROOM_USES_<row>    the rooms the row may include (a dash reads as none)
# A row is | `room/` | what it holds | rooms, separated by commas |; lines of the table
# that name nothing in backquotes (its heading, the group titles) are passed over. Used at
# configure time (cmake/rooms.cmake) and by the build (cmake/room_folders.cmake).
function(read_rooms_table file)
  file(READ "${file}" text)
  string(FIND "${text}" "\n## The house\n" start)
  if(start LESS 0)
    message(FATAL_ERROR "${file}: no section \"The house\" with the rooms table")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n## " end)
  string(SUBSTRING "${text}" 0 ${end} text)
  # One list entry per line: the characters a CMake list treats specially go first.
  string(REGEX REPLACE "[][;\\]" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(rows "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\| *`([a-z0-9_]+/|[a-z0-9_]+/[a-z0-9_]+\\.cpp)` *\\|.*\\|([^|]*)\\| *$")
      set(name "${CMAKE_MATCH_1}")
      set(cell "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "/$" "" row "${name}")
      string(REGEX MATCHALL "[a-z0-9_]+" uses "${cell}")
      list(APPEND rows "${row}")
      set(ROOM_USES_${row} "${uses}" PARENT_SCOPE)
    endif()
  endforeach()
  if(NOT rows)
    message(FATAL_ERROR "${file}: the section \"The house\" holds no rooms table")
  endif()
  set(ROOM_ROWS "${rows}" PARENT_SCOPE)
endfunction()

# The folder, under the rooms folder of the build tree, that holds a row's include view.
function(room_folder_name row out)
  string(REPLACE "/" "-" folder "${row}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()
