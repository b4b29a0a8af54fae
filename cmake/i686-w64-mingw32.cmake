# Cross-compiling for 32-bit Windows with Debian's mingw-w64 compilers (the
# posix thread model, for std::thread and std::mutex), tested under Wine.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
#         -DQUILLANE_WINDOWS_DEPS=<dir made by tools/windows/build-deps.sh>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QUILLANE_WINDOWS_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLANE_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLANE_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLANE_WINDOWS_TRIPLE}-windres)

# Libraries and headers come only from the mingw sysroot and the cross-built
# SDL and GoogleTest, never from the host; programs are the host's.
set(QUILLANE_WINDOWS_DEPS "" CACHE PATH "Where tools/windows/build-deps.sh installed SDL and GoogleTest")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLANE_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLANE_WINDOWS_TRIPLE})
if(QUILLANE_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QUILLANE_WINDOWS_DEPS}/sdl ${QUILLANE_WINDOWS_DEPS}/googletest)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, if anything asks it, sees only the cross-built SDL.
set(ENV{PKG_CONFIG_LIBDIR} "${QUILLANE_WINDOWS_DEPS}/sdl/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs, and GoogleTest's listing of a program's tests, run under Wine.
cmake_path(SET CMAKE_CROSSCOMPILING_EMULATOR NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-run.sh)
