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

# tilegrab_unit_test(NAME SOURCES...): one test program, registered with
# CTest, linked with the shared code and both editions.
function(tilegrab_unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE tilegrab_direct_edition
                        tilegrab_scrape_edition GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
endfunction()
