# GoogleTest: the installed package for native builds; for cross builds
# Debian's googletest sources, built with the cross compiler.
if(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  # googletest 1.11 and later define these names themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()

# What every unit test may use besides its layer: the in-memory world and
# the other helpers under tests/.
add_library(tilegrab_test_support INTERFACE)
tilegrab_include_root(tilegrab_test_support INTERFACE tests)
target_link_libraries(tilegrab_test_support INTERFACE tilegrab_base
                      GTest::gtest_main)

# The fetch loop's test support (tests/fetch_test_support.h: the settings
# and plan the loop is given, wget and gif2png inside the in-memory world),
# which reaches the fetch layer; the tests of fetch and of what lies above
# it link it.
add_library(tilegrab_fetch_test_support INTERFACE
            ${CMAKE_SOURCE_DIR}/tests/fetch_test_support.h)
target_link_libraries(tilegrab_fetch_test_support INTERFACE tilegrab_fetch
                      tilegrab_test_support)

# tilegrab_unit_test(NAME LAYERS LAYER... SOURCES FILE...): one test
# program, registered with CTest, linked with the layers it tests (and so
# with the layers below them) and the test support; like the layer's own
# code it reaches nothing above.
function(tilegrab_unit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "" "LAYERS;SOURCES")
  add_executable(${name} ${test_SOURCES})
  list(TRANSFORM test_LAYERS PREPEND tilegrab_)
  target_link_libraries(${name} PRIVATE ${test_LAYERS} tilegrab_test_support)
  add_test(NAME ${name} COMMAND ${name})
  tilegrab_test_sources(${test_SOURCES})
  # A test that hangs fails rather than holding the run up.
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
