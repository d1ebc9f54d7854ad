# Script mode: joins page-script sections into one text. Every line of a section, its last one
# included, ends in CR LF, whatever line ends the section file has; sections are joined by a
# single LF. Arguments: OUTPUT, SECTIONS (a |-separated list of files).
string(REPLACE "|" ";" files "${SECTIONS}")
set(joined "")
set(first TRUE)
foreach(file IN LISTS files)
  file(READ "${file}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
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
