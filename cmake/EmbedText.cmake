# brenvo_embed_text(<target> NAMESPACE <ns> OUTPUT <header> [LIST <name>] TEXTS NAME=file ...)
# Generates a header that holds each file's bytes as an inline constexpr std::string_view,
# so page scripts and other text resources ship inside the binary. With LIST, the header also
# holds <name>, an array of every text in the order given, for texts that are used in turn.
function(brenvo_embed_text target)
  cmake_parse_arguments(ARG "" "NAMESPACE;OUTPUT;LIST" "TEXTS" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT}")
  set(inputs)
  set(pairs)
  foreach(pair IN LISTS ARG_TEXTS)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 1 file)
    get_filename_component(abs "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND inputs "${abs}")
    list(GET parts 0 name)
    list(APPEND pairs "${name}=${abs}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DNAMESPACE=${ARG_NAMESPACE} -DOUTPUT=${out} "-DPAIRS=${pairs}" "-DLIST=${ARG_LIST}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedTextRun.cmake"
    DEPENDS ${inputs} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedTextRun.cmake"
    VERBATIM)
  add_custom_target(${target}_gen DEPENDS "${out}")
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_gen)
  target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
