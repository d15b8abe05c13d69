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
endfunction()
