# cmake -D<name>=<value>... -P compare.cmake
#
# Runs the Linux program and the Windows program (under Wine) on the same
# description, each in a fresh folder, and compares what they leave: the exit
# status, standard output and Tavro.dat byte for byte, and the failure report
# by its class and message. The system's own texts are never compared: Wine
# words them its own way.
#
#   LINUX_PROGRAM, WINDOWS_PROGRAM, WINE, LAUNCHER, WORK_DIR   where things are
#   STATUS          the exit status both must end with
#   ARGUMENTS       the arguments, joined by "|"; "{empty}" is an empty one
#   INPUT           a description file, copied in as FILE_NAME (default: its name)
#   OLD_TABLE       a file put in place as Tavro.dat before the run
#   EXPECT_TABLE    the file Tavro.dat must equal after the run
#   LINE            the Windows program's whole command line, started through
#                   LAUNCHER (default: the program's name and ARGUMENTS)
#   HOLD            a file that LAUNCHER holds open for writing meanwhile
#   NO_OUTPUT       true: the Windows program gets no standard output handle
#   WINDOWS_ONLY    true: the Linux program is not run
#   CLASS           the failure class of the report (default EInOutError)
#   REPORT          the report's message line, without its line end
#   REPORT_PREFIX   the start of that line, "@TABLE@" standing for the full
#                   path of Tavro.dat; the rest is the system's text and a period
cmake_minimum_required(VERSION 3.25)

set(problems "")
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

string(REPLACE "|" ";" arguments "${ARGUMENTS}")
if(INPUT AND NOT FILE_NAME)
  get_filename_component(FILE_NAME "${INPUT}" NAME)
endif()
if(NOT CLASS)
  set(CLASS EInOutError)
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(REAL_PATH "${WORK_DIR}" WORK_DIR)
set(launched FALSE)
if(LINE OR HOLD OR NO_OUTPUT)
  set(launched TRUE)
endif()

# Runs one side in ${WORK_DIR}/<side>; its streams land beside that folder.
function(run_side side)
  set(dir "${WORK_DIR}/${side}")
  file(MAKE_DIRECTORY "${dir}")
  if(INPUT)
    file(COPY_FILE "${INPUT}" "${dir}/${FILE_NAME}")
  endif()
  if(OLD_TABLE)
    file(COPY_FILE "${OLD_TABLE}" "${dir}/Tavro.dat")
  endif()
  if(side STREQUAL "linux")
    set(command "${LINUX_PROGRAM}" ${arguments})
  elseif(launched)
    set(line "${LINE}")
    if(NOT line)
      string(REPLACE ";" " " line "chantab.exe;${arguments}")
    endif()
    file(WRITE "${WORK_DIR}/line.txt" "${line}")
    string(REPLACE "/" "\\" program "Z:${WINDOWS_PROGRAM}")
    set(command "${WINE}" "${LAUNCHER}")
    if(HOLD)
      list(APPEND command --hold "${HOLD}")
    endif()
    if(NO_OUTPUT)
      list(APPEND command --no-output)
    endif()
    list(APPEND command "${program}" "${WORK_DIR}/line.txt")
  else()
    set(command "${WINE}" "${WINDOWS_PROGRAM}" ${arguments})
  endif()
  # Spelled out and evaluated, since a list cannot carry an empty argument.
  set(code "execute_process(COMMAND")
  foreach(word IN LISTS command)
    if(word STREQUAL "{empty}")
      set(word "")
    endif()
    string(APPEND code " [==[${word}]==]")
  endforeach()
  string(APPEND code " WORKING_DIRECTORY [==[${dir}]==] INPUT_FILE /dev/null"
    " OUTPUT_FILE [==[${WORK_DIR}/${side}.stdout]==]"
    " ERROR_FILE [==[${WORK_DIR}/${side}.stderr]==] RESULT_VARIABLE status)")
  cmake_language(EVAL CODE "${code}")
  set(${side}_status "${status}" PARENT_SCOPE)
endfunction()

# The bytes of a short text file, each CR spelled "<CR>": file(READ) drops CRs.
function(read_text file out)
  file(READ "${file}" hex HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(text "")
  foreach(byte IN LISTS bytes)
    if(byte STREQUAL "0d")
      string(APPEND text "<CR>")
    else()
      math(EXPR code "0x${byte}")
      string(ASCII ${code} character)
      string(APPEND text "${character}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Checks the error stream of one side: empty, or one report as expected.
function(check_report side module table_path)
  read_text("${WORK_DIR}/${side}.stderr" text)
  if(NOT REPORT AND NOT REPORT_PREFIX)
    if(NOT text STREQUAL "")
      set(problems ${problems} "${side}: unexpected error stream: ${text}" PARENT_SCOPE)
    endif()
    return()
  endif()
  set(hex "[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]")
  string(REGEX MATCH "^Exception ([A-Za-z]+) in module ([^ ]+) at ${hex}\\.<CR>\n" head "${text}")
  if(NOT head OR NOT CMAKE_MATCH_1 STREQUAL CLASS OR NOT CMAKE_MATCH_2 STREQUAL module)
    set(problems ${problems} "${side}: report head is not ${CLASS} in ${module}: ${text}"
      PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${head}" head_length)
  string(SUBSTRING "${text}" ${head_length} -1 rest)
  string(LENGTH "${rest}" rest_length)
  math(EXPR message_length "${rest_length} - 10")
  if(message_length LESS 0)
    set(problems ${problems} "${side}: report too short: ${text}" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${rest}" ${message_length} -1 ending)
  string(SUBSTRING "${rest}" 0 ${message_length} message)
  if(NOT ending STREQUAL "<CR>\n<CR>\n" OR message MATCHES "<CR>|\n")
    set(problems ${problems} "${side}: report is not one message line and an empty line: ${text}"
      PARENT_SCOPE)
    return()
  endif()
  if(REPORT AND NOT message STREQUAL REPORT)
    set(problems ${problems} "${side}: report message '${message}', expected '${REPORT}'"
      PARENT_SCOPE)
  endif()
  if(REPORT_PREFIX)
    string(REPLACE "@TABLE@" "${table_path}" prefix "${REPORT_PREFIX}")
    string(FIND "${message}" "${prefix}" at)
    if(NOT at EQUAL 0 OR NOT message MATCHES "[^.]\\.$")
      set(problems ${problems}
        "${side}: report message '${message}' does not start with '${prefix}' and end in one period"
        PARENT_SCOPE)
    endif()
  endif()
endfunction()

function(same_files first second what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${first}" "${second}"
    RESULT_VARIABLE different)
  if(different)
    set(problems ${problems} "${what} differ: ${first} ${second}" PARENT_SCOPE)
  endif()
endfunction()

run_side(windows)
if(NOT windows_status STREQUAL STATUS)
  problem("windows: status ${windows_status}, expected ${STATUS}")
endif()
string(REPLACE "/" "\\" windows_table "Z:${WORK_DIR}/windows/Tavro.dat")
check_report(windows chantab.exe "${windows_table}")

if(WINDOWS_ONLY)
  file(SIZE "${WORK_DIR}/windows.stdout" size)
  if(NOT size EQUAL 0)
    problem("windows: unexpected standard output")
  endif()
else()
  run_side(linux)
  if(NOT linux_status STREQUAL STATUS)
    problem("linux: status ${linux_status}, expected ${STATUS}")
  endif()
  check_report(linux chantab "${WORK_DIR}/linux/Tavro.dat")
  same_files("${WORK_DIR}/linux.stdout" "${WORK_DIR}/windows.stdout" "standard outputs")
  if(EXISTS "${WORK_DIR}/linux/Tavro.dat" AND EXISTS "${WORK_DIR}/windows/Tavro.dat")
    same_files("${WORK_DIR}/linux/Tavro.dat" "${WORK_DIR}/windows/Tavro.dat" "tables")
  elseif(EXISTS "${WORK_DIR}/linux/Tavro.dat" OR EXISTS "${WORK_DIR}/windows/Tavro.dat")
    problem("only one side wrote Tavro.dat")
  endif()
endif()

if(STATUS MATCHES "^[04]$" AND NOT EXISTS "${WORK_DIR}/windows/Tavro.dat")
  problem("windows: no Tavro.dat after a run that gets as far as the records")
endif()
if(EXPECT_TABLE)
  same_files("${EXPECT_TABLE}" "${WORK_DIR}/windows/Tavro.dat" "expected and Windows tables")
endif()

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
