# Common compile settings for every target of the project.
function(kv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat=2 -Wformat-security)
  if(KV_FUZZ)
    # Coverage for the fuzzer everywhere; little debug information keeps the build short
    # and still names the lines of a finding.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer
                                             -O1 -g1)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  elseif(KV_SANITIZE)
    # With KV_FUZZ_TARGETS every object also carries the fuzzer's coverage, so
    # the fuzz targets link against the very objects the tests run; outside a
    # fuzz target the sanitizer runtime takes the coverage calls.
    set(checks address,undefined)
    if(KV_FUZZ_TARGETS)
      set(checks fuzzer-no-link,address,undefined)
    endif()
    target_compile_options(${target} PRIVATE -fsanitize=${checks} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=${checks})
  endif()
endfunction()

# The code the fuzz targets run is optimised as libFuzzer expects (-O1), in the
# sanitizer build that also makes the fuzz targets; elsewhere nothing changes.
function(kv_fuzzed_code target)
  if(KV_FUZZ_TARGETS)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()
