# Run when installing: writes the desktop entry of one game's link, which
# names the link by its full path (a desktop started as root has no
# /usr/games on its PATH), straight into the install (installs of one build
# tree may run side by side) and its manifest. Takes QUILLANE_TITLE,
# QUILLANE_LINK, QUILLANE_PROGRAM_DIR (below the install prefix),
# QUILLANE_TEMPLATE and QUILLANE_OUTPUT (below the install prefix).
set(QUILLANE_PROGRAM "${CMAKE_INSTALL_PREFIX}/${QUILLANE_PROGRAM_DIR}/${QUILLANE_LINK}")
# Exec takes a command line: a path with reserved characters is quoted, and
# inside the quotes ", `, $ and \ are escaped; then, as in every value of
# the file, a backslash is doubled, and a percent sign doubled as field
# codes require.
set(QUILLANE_EXEC "${QUILLANE_PROGRAM}")
if(QUILLANE_EXEC MATCHES "[] \t\n\"'\\\\><~|&;$*?#`()[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" QUILLANE_EXEC "${QUILLANE_EXEC}")
  set(QUILLANE_EXEC "\"${QUILLANE_EXEC}\"")
endif()
string(REPLACE "\\" "\\\\" QUILLANE_EXEC "${QUILLANE_EXEC}")
string(REPLACE "%" "%%" QUILLANE_EXEC "${QUILLANE_EXEC}")
string(REPLACE "\\" "\\\\" QUILLANE_PROGRAM "${QUILLANE_PROGRAM}")
set(output "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QUILLANE_OUTPUT}")
message(STATUS "Installing: ${output}")
configure_file("${QUILLANE_TEMPLATE}" "${output}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${output}")
