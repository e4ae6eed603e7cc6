# 64-bit Windows programs, run under Wine for the tests.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CHANTAB_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# wine64 itself, not the "wine" wrapper, which looks for a 32-bit Wine first.
find_program(CHANTAB_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(CHANTAB_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CHANTAB_WINE64})
endif()
