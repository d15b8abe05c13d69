# The programs a user installs: an edition of tilegrab as bin/tilegrab, the
# companion programs beside it (every program that tools/ builds into
# ${CMAKE_BINARY_DIR}/tools) and the manual pages of man/.  Included before
# the subdirectories; tilegrab_deliverables() is called after them, once
# every program is known.

include(GNUInstallDirs)

# Where the tests find the companion programs.  Natively that is where they
# are built.  A cross build's programs run only under the emulator, and
# neither tilegrab nor a test program can start them there, so the tests
# get a directory of small scripts of the same names that do.
if(CMAKE_CROSSCOMPILING)
  set(TILEGRAB_TEST_TOOLS_DIR ${CMAKE_BINARY_DIR}/test-tools)
  # The native tree's companion programs, which a cross build's tests
  # hold its own against (`make test-cross` builds and names them).
  set(TILEGRAB_NATIVE_TOOLS_DIR "" CACHE PATH
      "Cross builds: the native tree's companion programs, for the tests")
else()
  set(TILEGRAB_TEST_TOOLS_DIR ${CMAKE_BINARY_DIR}/tools)
endif()

# The Debian architecture of the programs (a cross toolchain names its
# own) and the editions packaged from this tree: a cross tree packages the
# edition of its platform.
if(NOT TILEGRAB_DEB_ARCH)
  execute_process(COMMAND dpkg --print-architecture
                  OUTPUT_VARIABLE TILEGRAB_DEB_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT TILEGRAB_PACKAGE_EDITIONS)
  set(TILEGRAB_PACKAGE_EDITIONS direct scrape)
endif()

file(GLOB TILEGRAB_MANUAL_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)

# tilegrab_companion_programs(OUT): the companion programs, found in the
# directories under tools/.
function(tilegrab_companion_programs out)
  set(programs)
  tilegrab_targets_in(${CMAKE_SOURCE_DIR}/tools targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(output_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(type STREQUAL "EXECUTABLE" AND output_dir STREQUAL "${CMAKE_BINARY_DIR}/tools")
      list(APPEND programs ${target})
    endif()
  endforeach()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()

# tilegrab_deliverables(): builds the programs for size where asked, gives
# the cross tests their starting scripts, and installs each edition with
# the companion programs and the manual pages as the CMake install
# component of the edition's name (editions/ installs the edition itself):
#   cmake --install BUILD --component direct --strip --prefix /usr
function(tilegrab_deliverables)
  tilegrab_companion_programs(companions)
  set(programs tilegrab_direct tilegrab_scrape ${companions})

  if(TILEGRAB_SMALL AND TILEGRAB_STATIC)
    foreach(program ${programs})
      target_link_libraries(${program} PRIVATE tilegrab_terse_terminate)
    endforeach()
  endif()

  # The linker's map of each program names the members of static archives
  # it copied in: the package's copyright file credits the libraries they
  # come from (scripts/make-deb, packaging/libraries).
  set(link_maps ${CMAKE_BINARY_DIR}/package/link-maps)
  file(MAKE_DIRECTORY ${link_maps})
  foreach(program ${programs})
    target_link_options(${program} PRIVATE "LINKER:-Map=${link_maps}/${program}.map")
  endforeach()

  if(CMAKE_CROSSCOMPILING)
    string(REPLACE ";" "\" \"" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
    foreach(program ${companions})
      file(GENERATE OUTPUT ${TILEGRAB_TEST_TOOLS_DIR}/$<TARGET_FILE_NAME:${program}>
           CONTENT "#!/bin/sh\n# Starts the ${CMAKE_SYSTEM_PROCESSOR} program under the emulator.\nexec \"${emulator}\" \"$<TARGET_FILE:${program}>\" \"$@\"\n"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                            GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endforeach()
  endif()

  # Why the programs of a static tree are static: the reason of the
  # package's lintian override (scripts/make-deb).  The toolchain file of
  # each platform gives it.
  if(TILEGRAB_STATIC)
    if(NOT TILEGRAB_STATIC_REASON)
      message(FATAL_ERROR "TILEGRAB_STATIC_REASON must say why the programs "
              "are linked statically (set it in the toolchain file)")
    endif()
    file(WRITE ${CMAKE_BINARY_DIR}/package/static-reason "${TILEGRAB_STATIC_REASON}\n")
  else()
    file(REMOVE ${CMAKE_BINARY_DIR}/package/static-reason)
  endif()

  # The Debian package's control file of each edition (scripts/make-deb).
  string(REPLACE ";" ", " TILEGRAB_COMPANION_NAMES "${companions}")
  # Each tree packages its editions for its own architecture: the native
  # tree's are not the i386 or armhf deliverables.
  set(TILEGRAB_EDITION_direct
      "the direct edition, built for ${TILEGRAB_DEB_ARCH}: it asks the map\n service's image agent (${TILEGRAB_AGENT_HOST}) for each tile.")
  set(TILEGRAB_EDITION_scrape
      "the scrape edition, built for ${TILEGRAB_DEB_ARCH}: it reads each\n tile's map page from ${TILEGRAB_PAGE_HOST} and fetches the image it\n names.")
  foreach(edition direct scrape)
    install(TARGETS ${companions} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT ${edition} EXCLUDE_FROM_ALL)
    install(FILES ${TILEGRAB_MANUAL_PAGES}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${edition} EXCLUDE_FROM_ALL)
    # The shell completion, one file for every program, under each
    # program's name: where bash-completion looks for it.
    foreach(program tilegrab_${edition} ${companions})
      install(FILES ${CMAKE_SOURCE_DIR}/packaging/bash-completion
              DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
              RENAME $<TARGET_FILE_NAME:${program}>
              COMPONENT ${edition} EXCLUDE_FROM_ALL)
    endforeach()
    # What scripts/make-deb reads of the edition's programs: each one's
    # installed name and its link map.
    set(program_lines)
    foreach(program tilegrab_${edition} ${companions})
      string(APPEND program_lines "$<TARGET_FILE_NAME:${program}> ${link_maps}/${program}.map\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package/${edition}.programs
         CONTENT "${program_lines}")
    set(TILEGRAB_EDITION_NAME ${edition})
    set(TILEGRAB_EDITION_TEXT "${TILEGRAB_EDITION_${edition}}")
    configure_file(${CMAKE_SOURCE_DIR}/cmake/deb-control.in
                   ${CMAKE_BINARY_DIR}/package/${edition}.control @ONLY)
  endforeach()
endfunction()
