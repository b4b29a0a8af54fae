# The program as a Windows program: a window program (no console of its
# own) with its manifest built in, one copy per game under the game's name,
# and a zip to hand to players: the programs, SDL.dll and SDL's licence, and
# the help pages beside them.

set(QUILLANE_MANIFEST_VERSION ${PROJECT_VERSION}.0)
configure_file(${CMAKE_SOURCE_DIR}/app/windows/quillane-setup.manifest
  ${CMAKE_BINARY_DIR}/quillane-setup.manifest @ONLY)
set(QUILLANE_MANIFEST ${CMAKE_BINARY_DIR}/quillane-setup.manifest)
configure_file(${CMAKE_SOURCE_DIR}/app/windows/quillane-setup.rc.in
  ${CMAKE_BINARY_DIR}/quillane-setup.rc @ONLY)
target_sources(quillane-setup PRIVATE ${CMAKE_BINARY_DIR}/quillane-setup.rc)
set_property(SOURCE ${CMAKE_BINARY_DIR}/quillane-setup.rc APPEND PROPERTY OBJECT_DEPENDS
  ${QUILLANE_MANIFEST})
set_target_properties(quillane-setup PROPERTIES WIN32_EXECUTABLE ON)

# One program, four names: the name chooses the game. Windows has no
# symbolic links a user can rely on, so the names are copies.
set(QUILLANE_GAME_PROGRAMS)
foreach(family vorl sarvane tamsk orvene)
  set(copy ${CMAKE_BINARY_DIR}/quillane-${family}-setup.exe)
  add_custom_command(TARGET quillane-setup POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:quillane-setup> ${copy})
  list(APPEND QUILLANE_GAME_PROGRAMS ${copy})
endforeach()

# The zip's contents, all in one folder beside the game: the help pages lie
# below it, where the program looks for them.
file(READ ${QUILLANE_WINDOWS_DEPS}/sdl/.version sdl_version)
string(STRIP "${sdl_version}" sdl_version)
set(sdl_licence ${QUILLANE_WINDOWS_DEPS}/src/libsdl1.2-${sdl_version}/COPYING)
install(TARGETS quillane-setup RUNTIME DESTINATION .)
install(FILES ${QUILLANE_GAME_PROGRAMS} ${QUILLANE_WINDOWS_DEPS}/sdl/bin/SDL.dll DESTINATION .)
install(FILES ${sdl_licence} DESTINATION . RENAME SDL-COPYING.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quillane-setup)
set(CPACK_PACKAGE_FILE_NAME quillane-setup-${PROJECT_VERSION}-windows-x86)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_VENDOR "Quillane")
include(CPack)
