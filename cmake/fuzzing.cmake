# libFuzzer targets, built in a tree of their own (TILEGRAB_FUZZ=ON, with
# clang): everything there is compiled with AddressSanitizer and
# UndefinedBehaviorSanitizer and ready for libFuzzer's instrumentation.
#
#   tilegrab_add_fuzzer(NAME SOURCES... SEEDS DIR [LIBS LIBRARIES...])
#
# adds one target beside the code it tests, with the directory of its
# seed corpus in the tree (the seeds, and every input that once made the
# target fail, added with its fix).  Each is listed in
# ${CMAKE_BINARY_DIR}/fuzzers, one "NAME PROGRAM SEEDS" line a target:
# `make fuzz` explores from there with every target listed
# (scripts/run-fuzzers), and `make fuzz-replay`, part of `make test`,
# replays each corpus in the tree (scripts/replay-fuzzers).
# Outside a fuzzing tree the function does nothing.  A target of the
# layers may also link tilegrab_fuzz_support: the in-memory world and the
# other helpers under tests/, without GoogleTest.
option(TILEGRAB_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(TILEGRAB_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzzers)
if(TILEGRAB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TILEGRAB_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  file(WRITE ${TILEGRAB_FUZZ_LIST} "")

  # A target with one known fault and no place in the list, so that
  # neither run meets it: tests/fuzz_replay/check-replay shows with it
  # that the replay fails on a faulty input of a corpus and passes a
  # clean one.
  add_executable(replay_marker_fuzz
                 ${CMAKE_SOURCE_DIR}/tests/fuzz_replay/marker_fuzz.cpp)
  target_link_options(replay_marker_fuzz PRIVATE -fsanitize=fuzzer)
  set_target_properties(replay_marker_fuzz PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endif()

add_library(tilegrab_fuzz_support INTERFACE)
tilegrab_include_root(tilegrab_fuzz_support INTERFACE tests)

function(tilegrab_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "" "SEEDS" "LIBS")
  tilegrab_test_sources(${FUZZ_UNPARSED_ARGUMENTS})
  if(NOT TILEGRAB_FUZZ)
    return()
  endif()
  if(NOT FUZZ_SEEDS)
    message(FATAL_ERROR "tilegrab_add_fuzzer(${name}): SEEDS is missing")
  endif()
  add_executable(${name} ${FUZZ_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  file(APPEND ${TILEGRAB_FUZZ_LIST}
       "${name} ${CMAKE_BINARY_DIR}/fuzz/${name} ${FUZZ_SEEDS}\n")
endfunction()
