# The toolkit's editing widgets, part of the glyphdeck library.
target_sources(glyphdeck PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gd_scrollpane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gd_fileselector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gd_checkbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gd_radio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gd_dropdown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gd_textbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gd_spinner.cpp)

# A program that opens windows with every editing widget, for screenshots
# (not installed).
add_executable(glyphdeck-editing-demo ${CMAKE_CURRENT_LIST_DIR}/demo/gd_editing_demo.cpp)
target_link_libraries(glyphdeck-editing-demo PRIVATE glyphdeck)
if(TARGET glyphdeck_term)
  target_link_libraries(glyphdeck-editing-demo PRIVATE glyphdeck_term)
endif()

# The toolkit's tests drive the demo on an X server: build it with them. The
# test target is made later, so the dependency is added at the end.
function(glyphdeck_editing_demo_for_tests)
  if(TARGET glyphdeck_tests)
    add_dependencies(glyphdeck_tests glyphdeck-editing-demo)
  endif()
endfunction()
cmake_language(DEFER CALL glyphdeck_editing_demo_for_tests)
