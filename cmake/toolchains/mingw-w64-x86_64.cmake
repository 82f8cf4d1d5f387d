# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DVELMORA_MINGW_DEPS=<prefix of the cross-built png, jpeg, FLAC and GoogleTest>
#
# scripts/build-windows.sh does all of this, including building the dependencies.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMORA_MINGW_TRIPLE x86_64-w64-mingw32)

# The posix thread model: GCC's win32 model has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw sysroot and the cross-built dependencies only;
# programs (juceaide, the code generators) are the build machine's own.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_MINGW_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLE})
if(VELMORA_MINGW_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH "${VELMORA_MINGW_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# JUCE's own CMake package is the build machine's (architecture-independent module sources and
# the juceaide tool that the build runs); Debian keeps it in the multiarch library folder.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
                OUTPUT_VARIABLE VELMORA_BUILD_MULTIARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(VELMORA_BUILD_MULTIARCH)
    set(VELMORA_BUILD_MACHINE_PACKAGES "/usr/lib/${VELMORA_BUILD_MULTIARCH}/cmake")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained binaries: libgcc, libstdc++, winpthread (and the static builds of every other
# library) are linked in, so nothing but Windows' own DLLs is needed next to them. Windows'
# system libraries stay in CMAKE_<LANG>_STANDARD_LIBRARIES, which this file leaves alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
