# What a Windows build adds: resources for each program, GoogleTest built from
# Debian's sources, and Wine to run the tests when cross-compiling.
enable_language(RC)

# Gives the Windows program `target` its version information and manifest.
function(chantab_windows_resources target description)
  set(CHANTAB_RC_NAME ${target})
  set(CHANTAB_RC_DESCRIPTION "${description}")
  set(CHANTAB_RC_MANIFEST ${PROJECT_SOURCE_DIR}/windows/program.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${CHANTAB_RC_MANIFEST})
  target_sources(${target} PRIVATE ${rc})
endfunction()

set(CHANTAB_GOOGLETEST_SOURCE_DIR /usr/src/googletest
  CACHE PATH "GoogleTest sources, built along with the Windows tests")

# GoogleTest's own targets (GTest::gtest_main, GTest::gmock, ...), compiled
# with this build's compiler. A macro: its settings must reach the sources.
macro(chantab_build_googletest)
  if(NOT EXISTS ${CHANTAB_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${CHANTAB_GOOGLETEST_SOURCE_DIR}: "
      "install Debian's googletest or set CHANTAB_GOOGLETEST_SOURCE_DIR")
  endif()
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(INSTALL_GTEST OFF)
  set(BUILD_GMOCK ON)
  add_subdirectory(${CHANTAB_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Not our code: its warnings are not ours to fix. Unoptimised, as the tests
  # are: the tests' time is in the code under test.
  set_target_properties(gtest gtest_main gmock gmock_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -O0)
  endforeach()
endmacro()

# The tests run under Wine in a private prefix inside the build folder, all of
# them through one server that a setup test starts and a cleanup test stops.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  get_filename_component(_chantab_wine_dir "${CMAKE_CROSSCOMPILING_EMULATOR}" DIRECTORY)
  find_program(CHANTAB_WINESERVER NAMES wineserver64 wineserver HINTS ${_chantab_wine_dir}
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  # Wine runs in a UTF-8 locale whatever the caller's: the one it was measured to work in.
  set(CHANTAB_WINE_ENVIRONMENT
    WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all LANG=C.UTF-8)
endif()

function(chantab_add_wine_fixture)
  foreach(action start stop)
    add_test(NAME wine_${action} COMMAND ${CMAKE_COMMAND}
      -DACTION=${action} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR} -DWINESERVER=${CHANTAB_WINESERVER}
      -P ${PROJECT_SOURCE_DIR}/cmake/wine_server.cmake)
    set_tests_properties(wine_${action} PROPERTIES ENVIRONMENT "${CHANTAB_WINE_ENVIRONMENT}")
  endforeach()
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
endfunction()

# Marks tests that run Windows programs: they need the server and the prefix.
function(chantab_wine_tests)
  set_tests_properties(${ARGN} PROPERTIES
    FIXTURES_REQUIRED wine ENVIRONMENT "${CHANTAB_WINE_ENVIRONMENT}")
endfunction()
