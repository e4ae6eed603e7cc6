# Shared part of the MinGW-w64 toolchain files: set CHANTAB_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR, then include this. Debian's "-posix" compilers give
# the C++ standard library its threads; the programs are linked fully static.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${CHANTAB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CHANTAB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CHANTAB_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CHANTAB_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
