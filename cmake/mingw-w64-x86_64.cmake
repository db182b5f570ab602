# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads, for std::thread).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DQUENWIRTH_WINDOWS_DEPS=<prefix with static libpng and libjpeg>
#
# scripts/build-windows.sh builds that prefix and runs the above.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENWIRTH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${QUENWIRTH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENWIRTH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUENWIRTH_MINGW_TRIPLE}-windres)
set(CMAKE_AR           ${QUENWIRTH_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       ${QUENWIRTH_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Try-compiles re-read this file; let them see the dependency prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENWIRTH_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENWIRTH_MINGW_TRIPLE})
if(QUENWIRTH_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${QUENWIRTH_WINDOWS_DEPS})
endif()

# Debian's JUCE belongs to the build machine: its CMake code and juceaide run here, and the
# project finds it outside the root paths above.
list(APPEND CMAKE_PREFIX_PATH /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything the compiler brings (libstdc++, libgcc, winpthreads) goes into the binary,
# so a module or program imports Windows' own DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
