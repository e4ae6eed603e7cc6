# 32-bit Windows programs. Built only: 32-bit Wine cannot run beside the
# 64-bit one on our machines, so there is no emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CHANTAB_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
