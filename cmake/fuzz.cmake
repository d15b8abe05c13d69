# libFuzzer targets, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a tree of their own (-DTILEGRAB_FUZZ=ON;
# `make fuzz`, `make fuzz-smoke`).  Everything else in that tree is built
# for coverage too, so that the fuzzer sees into the layers it drives.
option(TILEGRAB_FUZZ "Build the libFuzzer targets (clang only)" OFF)
set(TILEGRAB_FUZZ_SMOKE_SECONDS 5 CACHE STRING
    "Seconds each fuzz target runs in its smoke test")

if(TILEGRAB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TILEGRAB_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(NOT TILEGRAB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
  enable_testing()
  add_custom_target(fuzzers)
endif()

# What a fuzz target may use besides the layers: the in-memory world and
# the other helpers under tests/, without GoogleTest.
add_library(tilegrab_fuzz_support INTERFACE)
tilegrab_include_root(tilegrab_fuzz_support INTERFACE tests)

# tilegrab_add_fuzzer(NAME name SOURCES file... SEEDS dir LIBS lib...): one
# libFuzzer program, part of the target `fuzzers`, and a ctest that runs it
# for TILEGRAB_FUZZ_SMOKE_SECONDS over its seeds.  SEEDS is relative to the
# calling folder.  Nothing is built unless TILEGRAB_FUZZ is on.
function(tilegrab_add_fuzzer)
  if(NOT TILEGRAB_FUZZ)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 fuzz "" "NAME;SEEDS" "SOURCES;LIBS")
  add_executable(${fuzz_NAME} ${fuzz_SOURCES})
  target_link_options(${fuzz_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${fuzz_NAME} PRIVATE ${fuzz_LIBS} tilegrab_fuzz_support)
  add_dependencies(fuzzers ${fuzz_NAME})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${fuzz_SEEDS})
  set(work ${CMAKE_BINARY_DIR}/fuzz/${fuzz_NAME})
  # scripts/fuzz NAME and `make fuzz` find each target through this file.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/${fuzz_NAME}.target
       CONTENT "$<TARGET_FILE:${fuzz_NAME}>\n${seeds}\n${work}\n")
  add_test(NAME fuzz_smoke_${fuzz_NAME}
           COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/fuzz
                   ${CMAKE_BINARY_DIR}/fuzz/${fuzz_NAME}.target
                   ${TILEGRAB_FUZZ_SMOKE_SECONDS})
  set_tests_properties(fuzz_smoke_${fuzz_NAME} PROPERTIES
    TIMEOUT 300 LABELS fuzz)
endfunction()
