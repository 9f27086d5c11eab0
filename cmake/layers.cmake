# Each folder of the core is one library that sees only its own headers and those of the
# libraries it links. A folder's headers are offered through a directory of links made here,
# so an include of a folder that a library does not link is not found and the build fails.

set(VANTOR_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# vantor_layer_headers(TARGET FOLDER [HEADERS h...]): offers FOLDER/*.h (or just HEADERS)
# as "FOLDER/name.h" to TARGET and to whatever links it, but FOLDER/*_internal.h to TARGET only.
function(vantor_layer_headers target folder)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  set(dir ${VANTOR_LAYER_ROOT}/${target}/${folder})
  file(MAKE_DIRECTORY ${dir})
  if(ARG_HEADERS)
    set(headers)
    foreach(h ${ARG_HEADERS})
      list(APPEND headers ${PROJECT_SOURCE_DIR}/${folder}/${h})
    endforeach()
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  endif()
  # A folder's "*_internal.h" headers are its own: they declare its writable state, so only
  # the folder's sources see them (tests reach them from the source root).
  set(own ${VANTOR_LAYER_ROOT}/${target}-internal/${folder})
  # A link left by an earlier configure (a header removed, or since made internal) would
  # still be found by an include: only the links made below stay.
  file(GLOB old_links ${dir}/*.h ${own}/*.h)
  foreach(link ${old_links})
    get_filename_component(name ${link} NAME)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/${name}
       OR (name MATCHES "_internal\\.h$" AND link MATCHES "^${dir}/")
       OR (NOT name MATCHES "_internal\\.h$" AND link MATCHES "^${own}/"))
      file(REMOVE ${link})
    endif()
  endforeach()
  foreach(h ${headers})
    get_filename_component(name ${h} NAME)
    if(name MATCHES "_internal\\.h$")
      file(MAKE_DIRECTORY ${own})
      set(link ${own}/${name})
    else()
      set(link ${dir}/${name})
    endif()
    if(NOT EXISTS ${link})
      file(CREATE_LINK ${h} ${link} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${VANTOR_LAYER_ROOT}/${target})
  else()
    target_include_directories(${target} PUBLIC ${VANTOR_LAYER_ROOT}/${target})
    target_include_directories(${target} PRIVATE ${VANTOR_LAYER_ROOT}/${target}-internal)
  endif()
endfunction()

# vantor_layer(TARGET FOLDER DEPS lib...): a static library of FOLDER/*.cpp that links DEPS.
function(vantor_layer target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${target} STATIC ${sources})
  vantor_layer_headers(${target} ${folder})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()
