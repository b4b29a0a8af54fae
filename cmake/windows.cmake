# The 32-bit Windows build (cmake/i686-w64-mingw32.cmake), tested under Wine.
#
# It builds every unit that compiles for Windows as it is, and their tests.
# The units that still need a Windows layer of their own are left out, with
# their tests and the tests of POSIX behaviour alone, from the one list
# below.

# What Windows has no use for, or the cross build cannot run.
foreach(option QUILLANE_SANITIZE QUILLANE_FUZZERS QUILLANE_BENCHMARKS)
  if(${option})
    message(STATUS "${option} is off in the Windows build")
    set(${option} OFF CACHE BOOL "" FORCE)
  endif()
endforeach()

# The program's resources (its manifest).
enable_language(RC)
# The program lies in the folder of the zip, the game's folder; its help
# pages below it.
set(CMAKE_INSTALL_BINDIR . CACHE PATH "Where the program goes in the zip")

# The C and C++ runtimes, libgcc and the thread library are linked in, so
# that a program needs no DLL but SDL.dll beside it.
add_link_options(-static)
# The memory the shell's known-folder calls give back is freed with COM's
# allocator.
link_libraries(ole32)

# SDL 1.2 as tools/windows/build-deps.sh built it, under the name the rest of
# the build uses. Programs link SDL itself, not its WinMain wrapper.
find_path(QUILLANE_SDL_INCLUDE SDL.h PATHS ${QUILLANE_WINDOWS_DEPS}/sdl PATH_SUFFIXES include/SDL REQUIRED)
find_file(QUILLANE_SDL_LIBRARY libSDL.dll.a PATHS ${QUILLANE_WINDOWS_DEPS}/sdl PATH_SUFFIXES lib REQUIRED)
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL INTERFACE ${QUILLANE_SDL_INCLUDE})
target_link_libraries(PkgConfig::SDL INTERFACE ${QUILLANE_SDL_LIBRARY})
# Windows has no X server: the units that use it are left out below, and
# this name links nothing.
add_library(PkgConfig::X11 INTERFACE IMPORTED)

# GoogleTest lists a program's tests when ctest runs it, so that building
# never starts Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Left out of the Windows build, until the units have their Windows layers,
# or for good where a test checks POSIX behaviour alone: units, test files,
# folders of tests (ending in "/") and targets, each with the reason. The
# reasons are shown when configuring.
set(QUILLANE_WINDOWS_LEFT_OUT)
macro(quillane_windows_left_out reason)
  string(REPLACE ";" " " paths "${ARGN}")
  message(STATUS "Left out of the Windows build (${reason}): ${paths}")
  list(APPEND QUILLANE_WINDOWS_LEFT_OUT ${ARGN})
endmacro()
quillane_windows_left_out("the Linux program under Xvfb; the Linux install" tests/e2e/ tests/dist/)
quillane_windows_left_out("X11 itself: the pixel density, the display, the layout, the wait on its connection"
  tests/glyphdeck/gd_platform_test.cpp tests/glyphdeck/gd_xft_dpi_test.cpp
  tests/glyphdeck/gd_layout_character_test.cpp)
quillane_windows_left_out("the choice of the terminal back end, which the Windows build has not"
  tests/glyphdeck/gd_backend_choice_test.cpp)
quillane_windows_left_out("the pages' helpers drive the game's device tests through pseudo-terminals, which are POSIX"
  tests/setup/)
quillane_windows_left_out("not yet ported: its fixtures hold the POSIX defaults (Windows chooses screen_bpp by its version), its paths and death tests are POSIX ones"
  tests/config/)
quillane_windows_left_out("not yet ported: its helpers run children through POSIX calls" tests/multiplayer/)
quillane_windows_left_out("reads response files from named pipes and terminals, which are POSIX" tests/app/m_response_test.cpp)
quillane_windows_left_out("starts the program through the POSIX test helpers (the Windows program is tested by tests/launch/windows/program_launch_test.sh)"
  tests/app/program_test.cpp)
quillane_windows_left_out("hands a terminal over, which the Windows build has no back end for"
  tests/app/terminal_handover_test.cpp)
quillane_windows_left_out("the POSIX search's places and rules: the XDG directories, case-sensitive names, symbolic links, rights another user lacks (the Windows places, the registry's, are tested in tests/app/windows/d_iwad_windows_test.cpp)"
  tests/app/d_iwad_test.cpp)
quillane_windows_left_out("writes its files through the test helpers by std::filesystem paths, which they take as narrow text only on POSIX systems"
  tests/common/su_help_test.cpp)
quillane_windows_left_out("the POSIX process layer's own rules: signals passed on, a terminal, descriptors (the Windows launch is tested in tests/launch/windows/)"
  tests/platform/p_process_test.cpp)
quillane_windows_left_out("the POSIX save's own rules: modes, owners, other users, XDG_STATE_HOME, symbolic links, mounts (the Windows save's rules are tested in tests/platform/p_save_windows_test.cpp)"
  tests/platform/p_file_test.cpp tests/platform/p_journal_test.cpp tests/platform/p_state_test.cpp)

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
