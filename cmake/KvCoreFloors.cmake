# The core's layers held by the compiler. Every core folder belongs to a floor;
# its sources compile with an include root that holds links to the folders of
# its floor and of the floors below, and nothing else, so an include that runs
# back up a floor does not compile.
#
# kv_core_floors(<floor>...): each <floor> a list of folder names, lowest first.
function(kv_core_floors)
  set(core ${CMAKE_CURRENT_SOURCE_DIR})
  set(visible "")
  set(index 0)
  set(placed "")
  foreach(floor IN LISTS ARGN)
    separate_arguments(folders UNIX_COMMAND "${floor}")
    list(APPEND visible ${folders})
    set(root ${CMAKE_CURRENT_BINARY_DIR}/floors/${index})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS visible)
      file(CREATE_LINK ${core}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    foreach(folder IN LISTS folders)
      file(GLOB sources CONFIGURE_DEPENDS ${core}/${folder}/*.cpp)
      set_source_files_properties(${sources} PROPERTIES INCLUDE_DIRECTORIES ${root})
      list(APPEND placed ${folder})
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  # A folder no floor names would compile seeing nothing: name it.
  file(GLOB entries RELATIVE ${core} ${core}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${core}/${entry} AND NOT entry IN_LIST placed)
      message(FATAL_ERROR "core/${entry} is on no floor: add it to kv_core_floors")
    endif()
  endforeach()
endfunction()
