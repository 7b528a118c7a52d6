# Common compile settings for every target of the project.
function(kv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat=2 -Wformat-security)
  if(KV_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
