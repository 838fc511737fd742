# The rooms' include folders: each room, and each entry file, compiles against a folder of
# its own in the build tree (rooms/<row>) that holds only the rooms its row of the table in
# HACKING.md allows, and those that the headers of these include in turn. So
# #include "ui/window_titles.h" in bench/ fails to compile. The folders are symlinks into
# the source tree, made by cmake/room_folders.cmake whenever the table or a room's header
# changes; tests/, fuzz/ and benchmarks/ compile against the source root and see every room.
# Included from the top CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/rooms_table.cmake)
read_rooms_table(${PROJECT_SOURCE_DIR}/HACKING.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/HACKING.md)

set(ROOM_FOLDERS ${PROJECT_BINARY_DIR}/rooms)
set(room_headers "")
foreach(row IN LISTS ROOM_ROWS)
  if(NOT row MATCHES "/")
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${row}/*.h
                                                ${PROJECT_SOURCE_DIR}/${row}/*.hpp)
    list(APPEND room_headers ${headers})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${ROOM_FOLDERS}/made
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DFOLDERS=${ROOM_FOLDERS}
          -P ${CMAKE_CURRENT_LIST_DIR}/room_folders.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/HACKING.md ${CMAKE_CURRENT_LIST_DIR}/rooms_table.cmake
          ${CMAKE_CURRENT_LIST_DIR}/room_folders.cmake ${room_headers}
  COMMENT "Making the rooms' include folders"
  VERBATIM)
add_custom_target(room_folders DEPENDS ${ROOM_FOLDERS}/made)

# use_room_folder(<target> <row>): <target> compiles against the include folder of <row>
# ("bench", or an entry file such as "app/main.cpp"), and nothing more of the program.
function(use_room_folder target row)
  if(NOT row IN_LIST ROOM_ROWS)
    message(FATAL_ERROR "${row} has no row in the rooms table (HACKING.md, \"The house\")")
  endif()
  room_folder_name(${row} folder)
  target_include_directories(${target} PRIVATE ${ROOM_FOLDERS}/${folder})
  add_dependencies(${target} room_folders)
endfunction()

# add_room(<name> <sources...>): the room <name>, a static library named like its folder,
# compiling against its own include folder. What it links follows its row, nothing more;
# a room gives those who link it no include folder, each one has its own.
function(add_room name)
  add_library(${name} STATIC ${ARGN})
  use_room_folder(${name} ${name})
  target_link_libraries(${name} PRIVATE project_warnings)
endfunction()
