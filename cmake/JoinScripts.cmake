cmake_minimum_required(VERSION 3.25)

# Script mode: joins page-script sections into one text. Arguments: OUTPUT, SECTIONS (a
# |-separated list of section files), PRELUDE (the file of shared helpers), PRODUCT_FILE
# (cmake/Product.cmake).
#
# Each section, in turn:
# 1. every line "<indent>// @prelude <name>" becomes the prelude's helper <name>, each of its
#    non-empty lines indented by <indent> (the prelude holds "// @helper <name>" followed by the
#    helper's text, up to the next "// @helper" or the end);
# 2. every @BRENVO_...@ becomes that product constant's value;
# 3. every line, its last one included, ends in CR LF, whatever line ends the file has.
# Sections are joined by a single LF. The same sections so give the same bytes in every text
# that holds them.

# The product constants, the same file the build reads.
include("${PRODUCT_FILE}")

function(read_without_cr path out)
  file(READ "${path}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets helper_<name> for each helper of the prelude, and prelude_helpers to their names.
function(read_prelude path)
  read_without_cr("${path}" text)
  set(names "")
  string(REGEX MATCHALL "(^|\n)// @helper [A-Za-z_$][A-Za-z0-9_$]*\n" markers "${text}")
  foreach(marker IN LISTS markers)
    string(REGEX REPLACE "^\n?// @helper ([^\n]+)\n$" "\\1" name "${marker}")
    list(APPEND names "${name}")
  endforeach()
  foreach(name IN LISTS names)
    string(FIND "${text}" "// @helper ${name}\n" at)
    string(LENGTH "// @helper ${name}\n" marker_length)
    math(EXPR start "${at} + ${marker_length}")
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "\n// @helper " next)
    if(next GREATER_EQUAL 0)
      string(SUBSTRING "${rest}" 0 ${next} rest)
    endif()
    string(REGEX REPLACE "\n+$" "" rest "${rest}")
    if(rest MATCHES "// @prelude ")
      message(FATAL_ERROR "${path}: helper ${name} asks for another helper")
    endif()
    set(helper_${name} "${rest}" PARENT_SCOPE)
  endforeach()
  set(prelude_helpers "${names}" PARENT_SCOPE)
endfunction()

function(expand_prelude text_variable section)
  set(text "${${text_variable}}")
  while(text MATCHES "(^|\n)([ ]*)// @prelude ([^\n]*)")
    set(directive "${CMAKE_MATCH_0}")
    set(lead "${CMAKE_MATCH_1}")
    set(indent "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    if(NOT name IN_LIST prelude_helpers)
      message(FATAL_ERROR "${section}: the prelude has no helper \"${name}\"")
    endif()
    set(helper "${helper_${name}}")
    string(REGEX REPLACE "\n([^\n])" "\n${indent}\\1" helper "${helper}")
    string(FIND "${text}" "${directive}" at)
    string(LENGTH "${directive}" directive_length)
    string(SUBSTRING "${text}" 0 ${at} before)
    math(EXPR after_start "${at} + ${directive_length}")
    string(SUBSTRING "${text}" ${after_start} -1 after)
    set(text "${before}${lead}${indent}${helper}${after}")
  endwhile()
  set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

function(fill_product_constants text_variable section)
  set(text "${${text_variable}}")
  string(REGEX MATCHALL "@BRENVO_[A-Z0-9_]+@" placeholders "${text}")
  list(REMOVE_DUPLICATES placeholders)
  foreach(placeholder IN LISTS placeholders)
    string(REGEX REPLACE "^@(.*)@$" "\\1" name "${placeholder}")
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "${section}: ${placeholder} is not a product constant of ${PRODUCT_FILE}")
    endif()
    # The value lands inside string literals and markup as it is.
    if("${${name}}" MATCHES "['\"\\\\<&\n\r]")
      message(FATAL_ERROR "${PRODUCT_FILE}: ${name} holds a character the page scripts cannot take as it is")
    endif()
    string(REPLACE "${placeholder}" "${${name}}" text "${text}")
  endforeach()
  set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

read_prelude("${PRELUDE}")
string(REPLACE "|" ";" files "${SECTIONS}")
set(joined "")
set(first TRUE)
foreach(file IN LISTS files)
  read_without_cr("${file}" text)
  expand_prelude(text "${file}")
  fill_product_constants(text "${file}")
  # Trailing blank lines are dropped so that the section ends in exactly one CR LF.
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(APPEND text "\r\n")
  if(first)
    set(joined "${text}")
    set(first FALSE)
  else()
    string(APPEND joined "\n${text}")
  endif()
endforeach()
file(WRITE "${OUTPUT}.tmp" "${joined}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
