# The 32-bit Windows build (cmake/i686-w64-mingw32.cmake), tested under Wine.
#
# It builds every unit that compiles for Windows as it is, and their tests.
# The units that still need a Windows layer of their own are left out, with
# their tests, from the one list below.

# What Windows has no use for, or the cross build cannot run.
foreach(option QUILLANE_SANITIZE QUILLANE_FUZZERS QUILLANE_BENCHMARKS)
  if(${option})
    message(STATUS "${option} is off in the Windows build")
    set(${option} OFF CACHE BOOL "" FORCE)
  endif()
endforeach()

# The C and C++ runtimes, libgcc and the thread library are linked in, so
# that a program needs no DLL but SDL.dll beside it.
add_link_options(-static)

# SDL 1.2 as tools/windows/build-deps.sh built it, under the name the rest of
# the build uses. Programs link SDL itself, not its WinMain wrapper.
find_path(QUILLANE_SDL_INCLUDE SDL.h PATHS ${QUILLANE_WINDOWS_DEPS}/sdl PATH_SUFFIXES include/SDL REQUIRED)
find_file(QUILLANE_SDL_LIBRARY libSDL.dll.a PATHS ${QUILLANE_WINDOWS_DEPS}/sdl PATH_SUFFIXES lib REQUIRED)
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL INTERFACE ${QUILLANE_SDL_INCLUDE})
target_link_libraries(PkgConfig::SDL INTERFACE ${QUILLANE_SDL_LIBRARY})
# Windows has no X server and the build has no SDL_net: the units that use
# them are left out below, and these names link nothing.
add_library(PkgConfig::X11 INTERFACE IMPORTED)
add_library(PkgConfig::SDLNET INTERFACE IMPORTED)

# GoogleTest lists a program's tests when ctest runs it, so that building
# never starts Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Left out of the Windows build, until the units have their Windows layers:
# units, test files, folders of tests (ending in "/") and targets, each with
# the reason. The reasons are shown when configuring.
set(QUILLANE_WINDOWS_LEFT_OUT)
macro(quillane_windows_left_out reason)
  string(REPLACE ";" " " paths "${ARGN}")
  message(STATUS "Left out of the Windows build (${reason}): ${paths}")
  list(APPEND QUILLANE_WINDOWS_LEFT_OUT ${ARGN})
endmacro()
quillane_windows_left_out("POSIX open flags" app/m_response.cpp)
quillane_windows_left_out("mkdir with a mode, POSIX open flags" common/m_misc.cpp)
quillane_windows_left_out("setenv and unsetenv" app/su_main.cpp setup/display.cpp)
quillane_windows_left_out("the crash-safe save is POSIX" config/m_config.cpp platform/p_file.cpp platform/p_journal.cpp platform/p_state.cpp)
quillane_windows_left_out("X11: the keyboard grab" platform/p_keyboard.cpp)
quillane_windows_left_out("the game is found with faccessat" multiplayer/launch.cpp)
quillane_windows_left_out("BSD sockets and the resolver" net/net_query.cpp net/net_resolve.cpp)
quillane_windows_left_out("watches the query engine's socket descriptors, which are handles on Windows" multiplayer/mp_join.cpp)
quillane_windows_left_out("SDL_net is not built for Windows" net/net_sdl.cpp)
quillane_windows_left_out("the character set conversion is iconv" platform/p_charset.cpp)
quillane_windows_left_out("processes are started with posix_spawn" platform/p_process.cpp)
quillane_windows_left_out("the ending signals are POSIX signals" platform/p_signals.cpp)
quillane_windows_left_out("programs that need the units above" quillane-setup)
quillane_windows_left_out("the Linux program under Xvfb; the Linux install" tests/e2e/ tests/dist/)
quillane_windows_left_out("X11 itself: the pixel density, the display, the layout, the wait on its connection"
  tests/glyphdeck/gd_platform_test.cpp tests/glyphdeck/gd_xft_dpi_test.cpp
  tests/glyphdeck/gd_layout_character_test.cpp tests/glyphdeck/gd_loop_test.cpp)
quillane_windows_left_out("the choice of the terminal back end, which the Windows build has not"
  tests/glyphdeck/gd_backend_choice_test.cpp)
quillane_windows_left_out("drives the demo program under Xvfb" tests/glyphdeck/gd_editing_demo_test.cpp)
quillane_windows_left_out("watches a pipe, which Windows cannot wait on (the wait on handles is tested in tests/platform)"
  tests/glyphdeck/gd_null_backend_test.cpp)
quillane_windows_left_out("needs the toolkit's main loop and the game launch" tests/setup/ tests/multiplayer/)
quillane_windows_left_out("tests the units above; the test helpers are POSIX (fork, wait)"
  tests/app/ tests/config/)
quillane_windows_left_out("tests units left out above"
  tests/common/m_misc_test.cpp tests/net/net_query_test.cpp tests/net/net_query_deadline_test.cpp
  tests/net/net_sdl_test.cpp tests/platform/p_charset_test.cpp tests/platform/p_file_test.cpp
  tests/platform/p_process_test.cpp tests/platform/p_journal_test.cpp tests/platform/p_state_test.cpp)
quillane_windows_left_out("the test helpers are POSIX (fork, wait, setrlimit)"
  tests/common/i_system_test.cpp tests/common/m_port_test.cpp tests/common/su_help_test.cpp
  tests/common/z_zone_test.cpp)
quillane_windows_left_out("reaches I_Error, which formats its text with common/m_misc.cpp"
  tests/net/net_packet_test.cpp)
quillane_windows_left_out("reads paths as narrow strings, which Windows paths are not"
  tests/common/include_layers_test.cpp)

# quillane_windows_kept(VAR BASE_DIR SOURCES...): the sources, relative to
# BASE_DIR or absolute, that are not left out.
function(quillane_windows_kept var base)
  set(kept)
  foreach(source ${ARGN})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE full)
    cmake_path(RELATIVE_PATH full BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
    if(NOT full IN_LIST QUILLANE_WINDOWS_LEFT_OUT)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# Takes the left-out units out of every target, and the left-out targets out
# of the default build, once all the targets are made; then checks that the
# programs built need no compiler runtime DLL.
function(quillane_windows_leave_out)
  foreach(path ${QUILLANE_WINDOWS_LEFT_OUT})
    if(TARGET ${path})
      set_property(TARGET ${path} PROPERTY EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(sources ${target} SOURCES)
      if(sources)
        get_target_property(source_dir ${target} SOURCE_DIR)
        quillane_windows_kept(kept ${source_dir} ${sources})
        set_property(TARGET ${target} PROPERTY SOURCES ${kept})
      endif()
      get_target_property(type ${target} TYPE)
      get_target_property(left_out ${target} EXCLUDE_FROM_ALL)
      if(type STREQUAL "EXECUTABLE" AND NOT left_out)
        list(APPEND programs $<TARGET_FILE:${target}>)
      endif()
    endforeach()
  endwhile()
  # Beside a program lies SDL.dll only: the DLLs it and SDL import are SDL and
  # the system's, none of the compiler's (libgcc, libstdc++, libwinpthread).
  if(QUILLANE_TESTS AND programs)
    add_test(NAME windows_programs_import_no_compiler_dll
      COMMAND sh -c "! ${CMAKE_OBJDUMP} -p \"$@\" | grep -i 'DLL Name: lib'" sh
        ${programs} ${QUILLANE_WINDOWS_DEPS}/sdl/bin/SDL.dll)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quillane_windows_leave_out)
