# Each folder of tilegrab is a layer: a library that sees only its own
# headers and those of the layers it links.  A folder's headers are
# included as "folder/name.h"; so that no other folder's headers resolve,
# the include root of a layer is a directory of its own in the build tree
# that holds nothing but a link named after the folder.  Nothing puts the
# whole source tree on the include path.
set(TILEGRAB_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# tilegrab_include_root(TARGET SCOPE FOLDER): FOLDER's headers, and only
# those, reachable from TARGET as "FOLDER/...".
function(tilegrab_include_root target scope folder)
  set(root ${TILEGRAB_INCLUDE_ROOTS}/${folder})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
  # Kept for tests/layers, which holds every folder's includes against
  # the roots its targets reach.
  set_property(GLOBAL APPEND PROPERTY TILEGRAB_ROOT_TARGETS ${target})
  set_property(TARGET ${target} APPEND PROPERTY TILEGRAB_ROOT ${folder})
endfunction()

# tilegrab_layer(NAME [LINKS LAYER...] SOURCES FILE...): the library
# tilegrab_NAME of the folder NAME, linked with exactly the layers below
# it that it uses.
function(tilegrab_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "LINKS;SOURCES")
  add_library(tilegrab_${name} STATIC ${layer_SOURCES})
  tilegrab_include_root(tilegrab_${name} PUBLIC ${name})
  list(TRANSFORM layer_LINKS PREPEND tilegrab_)
  target_link_libraries(tilegrab_${name} PUBLIC ${layer_LINKS})
  set_property(GLOBAL APPEND PROPERTY TILEGRAB_LAYERS ${name})
endfunction()

# tilegrab_reached_roots(TARGET OUT): the folders whose headers TARGET
# reaches: its own include roots and those of every target it links,
# directly or through them.
function(tilegrab_reached_roots target out)
  set(roots)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(own ${current} TILEGRAB_ROOT)
    if(own)
      list(APPEND roots ${own})
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${property})
      if(links)
        # A link given as $<LINK_ONLY:name> still brings its roots along.
        list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
        list(APPEND pending ${links})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES roots)
  list(SORT roots)
  set(${out} ${roots} PARENT_SCOPE)
endfunction()

# tilegrab_targets_in(DIRECTORY OUT): every target made in DIRECTORY and
# in the directories added below it, read from the build itself so that a
# folder or a program added later is found without a word changed.  The
# layer checks (tests/layers) and the companion programs
# (cmake/programs.cmake) both walk the tree with it.
function(tilegrab_targets_in top out)
  set(targets)
  set(directories ${top})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(made DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${made})
  endwhile()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# tilegrab_test_sources(FILE...): FILEs, relative to the calling folder,
# are sources of a test or a fuzz target, which may also include the
# test support under tests/ (tests/layers reads the list).
function(tilegrab_test_sources)
  foreach(file ${ARGN})
    get_filename_component(file ${file} ABSOLUTE
                           BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY TILEGRAB_TEST_SOURCES ${file})
  endforeach()
endfunction()
