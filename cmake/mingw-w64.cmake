# Cross-compiles vellix.exe for 64-bit Windows with Debian's MinGW-w64
# compilers (package g++-mingw-w64-x86-64), in their POSIX-threads variant
# because GoogleTest needs std::mutex. Programs are linked statically so
# that they run without any MinGW DLL next to them; tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Static programs link static archives: find_package(ZLIB) finds libz.a
# (package libz-mingw-w64-dev), not the import library of zlib1.dll
# (CMake 3.24 and later).
set(ZLIB_USE_STATIC_LIBS ON)

find_program(VELLIX_WINE NAMES wine wine64)
if(VELLIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELLIX_WINE})
endif()
