# Cross-building for 64-bit Windows with Debian's mingw-w64
# (apt-get install g++-mingw-w64-x86-64-posix, or the -win32 variant):
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKESTRO_BUILD_TESTS=OFF -DKESTRO_BUILD_BENCHMARKS=OFF
#   cmake --build build-windows        # writes build-windows/kestro.exe
#
# The program is linked statically, C++ and GCC runtime included, so that
# kestro.exe runs on its own: no DLL beside it but those of Windows itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESTRO_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER
  NAMES ${KESTRO_MINGW_TRIPLE}-g++-posix ${KESTRO_MINGW_TRIPLE}-g++-win32 ${KESTRO_MINGW_TRIPLE}-g++
  REQUIRED)
find_program(CMAKE_C_COMPILER
  NAMES ${KESTRO_MINGW_TRIPLE}-gcc-posix ${KESTRO_MINGW_TRIPLE}-gcc-win32 ${KESTRO_MINGW_TRIPLE}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${KESTRO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

