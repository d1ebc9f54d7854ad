# brenvo_module(<target> INCLUDE_AS <prefix> SOURCES <files...>
#               [PUBLIC <deps...>] [PRIVATE <deps...>])
#
# One library per module. Sources are listed by name. The module's headers (the .h files among
# SOURCES, subfolders kept) are reachable by its users as "<prefix>/<header>" and nothing else of
# the source tree is: each module gets an include folder of its own in the build tree that holds a
# link per public header. A module therefore sees only the headers of the modules it links, and a
# folder nested in another module's folder (src/shell/qt inside src/shell) stays fenced off.
#
# Dependencies are PRIVATE unless the module's headers name them.

# Warnings for the project's own targets only (never for generated or third-party code).
add_library(brenvo_warnings INTERFACE)
target_compile_options(brenvo_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${BRENVO_WERROR}>:-Werror>)

# brenvo_expose_headers(<target> <prefix> <headers...>): links each header (a path relative to the
# current source folder, or a generated one in the current build folder) into
# <build>/include/<target>/<prefix>/ and puts that folder's root on the target's public include path.
function(brenvo_expose_headers target prefix)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  foreach(header IN LISTS ARGN)
    get_filename_component(source "${header}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    cmake_path(IS_PREFIX CMAKE_CURRENT_BINARY_DIR "${source}" NORMALIZE generated)
    if(generated)
      file(RELATIVE_PATH relative "${CMAKE_CURRENT_BINARY_DIR}" "${source}")
    else()
      file(RELATIVE_PATH relative "${CMAKE_CURRENT_SOURCE_DIR}" "${source}")
    endif()
    set(link "${root}/${prefix}/${relative}")
    get_filename_component(link_dir "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${link_dir}")
    file(CREATE_LINK "${source}" "${link}" SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

function(brenvo_module target)
  cmake_parse_arguments(ARG "" "INCLUDE_AS" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${target} ${ARG_SOURCES})
  set(headers ${ARG_SOURCES})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  brenvo_expose_headers(${target} "${ARG_INCLUDE_AS}" ${headers})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE brenvo_warnings ${ARG_PRIVATE})
endfunction()

# brenvo_program(<target> SOURCES <files...> [LIBS <deps...>]): an executable of the project's own.
function(brenvo_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE brenvo_warnings ${ARG_LIBS})
endfunction()
