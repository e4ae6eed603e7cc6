# Puts the page together as one file that opens from disk:
#   cmake -DMODULE=chantab-module.js -DEXAMPLE=examples/lineup.txt -DOUT=chantab.html -P web/assemble.cmake
# The module (the programs, with their WebAssembly inside), the style, the
# script and the example's bytes (as hexadecimal, so that no byte changes)
# go into web/chantab.html.
cmake_minimum_required(VERSION 3.25)  # "@NAME@" stays text, not a variable
foreach(var MODULE EXAMPLE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble.cmake: -D${var}=... is missing")
  endif()
endforeach()
get_filename_component(web "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)

file(READ "${web}/chantab.html" page)
file(READ "${web}/chantab.css" style)
file(READ "${web}/chantab.js" script)
file(READ "${MODULE}" module)
file(READ "${EXAMPLE}" example HEX)
get_filename_component(example_name "${EXAMPLE}" NAME)

# Inside a script element only "</script" (any case) and "<!--" mean
# something to the HTML parser; "<\/" and "<\!--" mean the same to JavaScript
# in strings, templates and regular expressions.
foreach(var script module)
  string(REGEX REPLACE "</([sS][cC][rR][iI][pP][tT])" "<\\\\/\\1" ${var} "${${var}}")
  string(REPLACE "<!--" "<\\!--" ${var} "${${var}}")
endforeach()

# The module and the script go in by position, last, so that nothing in them
# is read as a placeholder.
foreach(part STYLE EXAMPLE_NAME EXAMPLE_HEX MODULE PAGE)
  set(marker "/*@${part}@*/")
  string(FIND "${page}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "assemble.cmake: ${marker} is not in chantab.html")
  endif()
endforeach()
string(REPLACE "/*@EXAMPLE_NAME@*/" "${example_name}" page "${page}")
string(REPLACE "/*@EXAMPLE_HEX@*/" "${example}" page "${page}")
string(REPLACE "/*@STYLE@*/" "${style}" page "${page}")
string(FIND "${page}" "/*@MODULE@*/" module_at)
string(FIND "${page}" "/*@PAGE@*/" page_at)
string(SUBSTRING "${page}" 0 ${module_at} head)
math(EXPR between_at "${module_at} + 12")
math(EXPR between_length "${page_at} - ${between_at}")
string(SUBSTRING "${page}" ${between_at} ${between_length} between)
math(EXPR tail_at "${page_at} + 10")
string(SUBSTRING "${page}" ${tail_at} -1 tail)
file(WRITE "${OUT}" "${head}${module}${between}${script}${tail}")

file(SIZE "${OUT}" size)
if(size GREATER 1048576)
  message(FATAL_ERROR "assemble.cmake: ${OUT} is ${size} bytes, more than the page's budget of 1 MB")
endif()
