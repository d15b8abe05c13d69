# tilegrab_python_tests(PREFIX TIMEOUT [NAME=VALUE...]): registers each
# test_*.py of the calling folder as the CTest test PREFIX_<module>, run by
# Python's unittest with the programs' paths in the environment.  A cross
# build's emulator (qemu-user) comes along as TILEGRAB_EMULATOR, and
# TILEGRAB_TOOLS_DIR names where the tests find the companion programs
# (TILEGRAB_TEST_TOOLS_DIR: in a cross build, scripts that start the
# tree's own programs under the emulator).  A cross build's tests compare
# what its programs write with what the native tree's write, found in
# TILEGRAB_NATIVE_TOOLS_DIR.
function(tilegrab_python_tests prefix timeout)
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.py)
  string(REPLACE ";" " " emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(environment
    "TILEGRAB_DIRECT=$<TARGET_FILE:tilegrab_direct>"
    "TILEGRAB_SCRAPE=$<TARGET_FILE:tilegrab_scrape>"
    "TILEGRAB_EMULATOR=${emulator}"
    "TILEGRAB_TOOLS_DIR=${TILEGRAB_TEST_TOOLS_DIR}"
    "TILEGRAB_NATIVE_TOOLS_DIR=${TILEGRAB_NATIVE_TOOLS_DIR}"
    "TILEGRAB_AGENT_HOST=${TILEGRAB_AGENT_HOST}"
    "TILEGRAB_AGENT_ID=${TILEGRAB_AGENT_ID}"
    "TILEGRAB_PAGE_HOST=${TILEGRAB_PAGE_HOST}"
    "TILEGRAB_IMAGE_HOST=${TILEGRAB_IMAGE_HOST}"
    "PYTHONDONTWRITEBYTECODE=1"
    ${ARGN})
  foreach(test_file ${test_files})
    get_filename_component(module ${test_file} NAME_WE)
    add_test(NAME ${prefix}_${module}
             COMMAND ${Python3_EXECUTABLE} -m unittest -v ${module}
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${prefix}_${module} PROPERTIES
      TIMEOUT ${timeout} ENVIRONMENT "${environment}")
  endforeach()
endfunction()
