# Cross-compiles Kestrova for 64-bit Windows with Debian's mingw-w64
# (package g++-mingw-w64-x86-64):
#   cmake -S . -B build/windows --toolchain cmake/mingw-w64-x86_64.cmake
# (--toolchain, CMake 3.21 and later, is -DCMAKE_TOOLCHAIN_FILE=... that is
# not reported as unused when the tree is configured again).
# The posix thread-model compilers are the ones with std::thread and
# std::mutex, which the input reader needs; the win32 ones have neither. The C
# compiler is there for GoogleTest, which the tests build from its sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

# Libraries and headers come from the mingw tree only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A program that stands alone: the C++ runtime and the thread library linked
# in, so that kestrova.exe needs only KERNEL32.dll and msvcrt.dll, which every
# Windows has, and can be copied anywhere a chess interface looks for it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests built here run under wine when it is installed.
find_program(KESTROVA_WINE NAMES wine wine64)
if(KESTROVA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTROVA_WINE})
endif()
