# The core-only build: the Qt-free core, the simulator's device models and the
# tests that need nothing more, with no package looked up on the build machine.
# It is what a cross build for Windows compiles (cmake/mingw-w64-x86_64.cmake),
# and it builds natively as well.

# nlohmann-json is header-only. Its package config would add the host's
# /usr/include to the include path, so only its own folder is exposed, through a
# generated include directory that holds nothing else.
set(KV_JSON_HEADERS /usr/include/nlohmann
    CACHE PATH "Folder of nlohmann-json's headers (the one holding json.hpp)")
if(NOT EXISTS ${KV_JSON_HEADERS}/json.hpp)
  message(FATAL_ERROR "nlohmann-json not found in ${KV_JSON_HEADERS}: set KV_JSON_HEADERS")
endif()
set(kv_json_include ${CMAKE_BINARY_DIR}/third-party/include)
file(MAKE_DIRECTORY ${kv_json_include})
file(CREATE_LINK ${KV_JSON_HEADERS} ${kv_json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${kv_json_include})

if(KV_BUILD_TESTS)
  # GoogleTest from its sources, compiled by this build's compiler: a prebuilt one
  # is for the build machine only.
  set(KV_GOOGLETEST_SOURCES /usr/src/googletest
      CACHE PATH "GoogleTest's source tree (Debian: package googletest)")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  if(WIN32)
    # GoogleTest uses Windows' own threads there; pthreads on top would mix the two.
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(${KV_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

add_subdirectory(core)
add_subdirectory(sim)

if(KV_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
