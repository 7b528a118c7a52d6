# Build speed: precompiled headers for the headers most files of a target
# include, and lld for clang's links. Neither changes what is built.
option(KV_PCH "Precompile the headers most files include" ON)

# The standard headers the core's files include most.
set(KV_PCH_STD <algorithm> <array> <cstddef> <cstdint> <functional> <optional> <string>
               <string_view> <vector>)

# kv_precompile(<target> <headers...>)
function(kv_precompile target)
  if(KV_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# kv_reuse_precompiled(<target> <from>): <target> compiles with <from>'s
# precompiled headers (the same compile options), made once for both.
function(kv_reuse_precompiled target from)
  if(KV_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# lld links a large sanitized Qt program several times faster than ld.bfd.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(KV_LLD NAMES ld.lld)
  if(KV_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
