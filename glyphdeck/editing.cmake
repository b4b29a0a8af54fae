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
# (not installed). Its windows are a unit of their own, which the toolkit's
# tests open too.
add_executable(glyphdeck-editing-demo ${CMAKE_CURRENT_LIST_DIR}/demo/gd_editing_demo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/gd_editing_demo_windows.cpp)
target_link_libraries(glyphdeck-editing-demo PRIVATE glyphdeck)
if(TARGET glyphdeck_term)
  target_link_libraries(glyphdeck-editing-demo PRIVATE glyphdeck_term)
endif()

