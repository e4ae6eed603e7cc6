# The Linux programs that a cross build's tests compare with: those that
# CHANTAB_LINUX_PROGRAM and CHANTAB_INSPECT_LINUX_PROGRAM name (CI hands over
# its release tree's rather than build them again), or else built here from
# the same sources with the machine's own compiler, since a cross toolchain
# is not handed down. Sets `linux_program` and, with WITH_INSPECT,
# `inspect_linux_program` in the caller's scope.
include(ExternalProject)

function(chantab_linux_programs)
  cmake_parse_arguments(PARSE_ARGV 0 arg "WITH_INSPECT" "" "")
  set(CHANTAB_LINUX_PROGRAM "" CACHE FILEPATH
    "A release build of the Linux chantab to compare with; empty: build one here")
  set(CHANTAB_INSPECT_LINUX_PROGRAM "" CACHE FILEPATH
    "A release build of the Linux chantab-inspect to compare with; empty: build one here")
  if(CHANTAB_LINUX_PROGRAM AND (CHANTAB_INSPECT_LINUX_PROGRAM OR NOT arg_WITH_INSPECT))
    set(linux_program ${CHANTAB_LINUX_PROGRAM} PARENT_SCOPE)
    set(inspect_linux_program ${CHANTAB_INSPECT_LINUX_PROGRAM} PARENT_SCOPE)
    return()
  endif()
  ExternalProject_Add(chantab_linux
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCHANTAB_BUILD_TESTS=OFF
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
  )
  ExternalProject_Get_Property(chantab_linux BINARY_DIR)
  set(linux_program ${BINARY_DIR}/chantab PARENT_SCOPE)
  set(inspect_linux_program ${BINARY_DIR}/chantab-inspect PARENT_SCOPE)
endfunction()
